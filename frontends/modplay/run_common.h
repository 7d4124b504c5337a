// What both ways of playing share: the machine's set-up, the watch, the
// load-result messages and Ctrl-C.
#pragma once
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "frontends/modplay/driver.h"
#include "frontends/modplay/options.h"
#include "frontends/modplay/song_watch.h"
#include "machine/core/machine.h"

namespace modplay {

// The module's folder as the DOS current directory, and its file name there.
machine::MachineConfig ConfigFor(const Options& options, std::string& dosName);
WatchOptions WatchFor(const Options& options);

// Opens the port trace if one was asked for; false with a message if it cannot be.
bool OpenTrace(const Options& options, machine::Machine& m, std::unique_ptr<std::FILE, int (*)(std::FILE*)>& file);

// The exit code and one-line message for the outcome of a run.
int Finish(const Options& options, const machine::ProgramResult& program, const DriverResult& driver,
           bool interrupted);

// Set by Ctrl-C (SIGINT) while a run goes on.
extern std::atomic<bool> interrupted;
void CatchInterrupt();

}  // namespace modplay
