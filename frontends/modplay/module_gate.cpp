/*
 * Decides before play whether a module can go on to play, and answers --info in full.
 * CheckModuleFile reads the file's head, checks its layout for the chosen way of playing and then
 * the start order; the first failure prints one line on standard error and sets an exit code. A
 * result whose code stays at -1 sends the caller on to play. With --info the description goes to
 * standard output, SongLength measures the song, and the result carries an exit code whatever
 * happened.
 */
#include "frontends/modplay/module_gate.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "frontends/module_info/info_text.h"
#include "frontends/module_info/module_check.h"
#include "frontends/module_info/module_head.h"
#include "frontends/modplay/run_common.h"
#include "frontends/modplay/song_length.h"
#include "modplay_program/modplay_program.h"

namespace modplay {

namespace {

std::string Name(const Options& options) { return std::filesystem::path(options.module).filename().string(); }

// "3:25.120", from emulated clocks.
std::string Duration(machine::Clocks clocks) {
  // Half the divisor is added first, so the division rounds to the nearest millisecond instead of
  // down. 205120 ms then splits into 3 minutes, 25 seconds and 120 ms; minutes are not folded into
  // hours, so an hour reads 60:00.000.
  uint64_t ms = (clocks * 1000 + machine::kPitHz / 2) / machine::kPitHz;
  char text[32];
  std::snprintf(text, sizeof text, "%u:%02u.%03u", unsigned(ms / 60000), unsigned(ms / 1000 % 60), unsigned(ms % 1000));
  return text;
}

// The whole pass, given up at a stop signal.
SongTimes LengthOf(const Options& options) {
  std::string dosName;
  // ConfigFor fills dosName, which RequestFor then reads, so the two calls must stay in this
  // order.
  machine::MachineConfig config = ConfigFor(options, dosName);
  return SongLength(config, RequestFor(options, dosName), [] { return stopSignal.load() != 0; });
}

}  // namespace

GateResult CheckModuleFile(const Options& options) {
  GateResult result;
  std::string error;
  module_info::ModuleHead head = module_info::ReadModuleHead(options.module, error);
  if (!error.empty()) {
    std::fprintf(stderr, "modplay: cannot read %s: %s\n", options.module.c_str(), error.c_str());
    result.exitCode = kExitCannotOpen;
    return result;
  }
  const std::vector<uint8_t>& bytes = head.bytes;
  const module_info::Playing playing =
      options.protracker ? module_info::Playing::kProTracker : module_info::Playing::kShowPlayer;
  module_info::ModuleCheck check = module_info::CheckModule(bytes, head.fileSize, playing);
  if (!check.layout) {
    // --force goes on with no layout and the code still -1, which skips the start order check
    // below as well. --info has nothing to describe without a layout, so there the refusal stands
    // even when forced.
    if (options.force && !options.info) return result;
    std::fprintf(stderr, "modplay: %s: %s\n", Name(options).c_str(), check.refusal.c_str());
    result.exitCode = kExitNotAModule;
    return result;
  }
  // The program would start past the list's end and stop at its first row.
  if (options.startOrder >= check.layout->songLength) {
    // Entries count from 0: a list of 20 takes --start 0 to 19.
    std::fprintf(stderr, "modplay: %s: --start %d is past the end of the song's order list (its last entry is %d)\n",
                 Name(options).c_str(), options.startOrder, int(check.layout->songLength) - 1);
    result.exitCode = kExitUsage;
    return result;
  }
  if (!check.warning.empty() && !options.quiet)
    std::fprintf(stderr, "modplay: %s: %s\n", Name(options).c_str(), check.warning.c_str());
  // --info prints these same lines on standard output below, so they are left out here.
  if (options.verbose && !options.info)
    for (const std::string& line : module_info::InfoLines(*check.layout, module_info::UnplayedEffects(bytes, *check.layout, playing), playing))
      std::fprintf(stderr, "modplay: %s\n", line.c_str());
  if (options.info) {
    for (const std::string& line : module_info::InfoLines(*check.layout, module_info::UnplayedEffects(bytes, *check.layout, playing), playing))
      std::printf("%s\n", line.c_str());
    SongTimes times = LengthOf(options);
    if (times.stopped) {
      // The shell's convention for an end by signal: SIGINT, 2, gives 130.
      result.exitCode = 128 + stopSignal.load();
      return result;
    }
    // A time limit ends even a looping song, so the length is called endless only when no seconds
    // are set.
    std::printf("duration: %s%s\n", LengthText(times.length, options.loop && options.seconds == 0).c_str(),
                times.length ? " as this player plays it" : "");
    // The program could not open the module, or DOS has not the memory
    // for it: the run ends as a render would, saying why. Any other end
    // leaves the length unknown.
    const machine::ProgramResult& program = times.result;
    bool unopened = program.reason == machine::StopReason::kExited &&
                    (program.exitCode == modplay_program::kExitCannotOpen ||
                     program.exitCode == modplay_program::kExitNoMemory);
    // Finish prints the reason and turns the program's code into modplay's own. An unknown length
    // from any other end still counts as success, since the description was printed.
    result.exitCode = !times.length && unopened ? Finish(options, program, "") : kExitPlayed;
    // Standard output is buffered, so a full disk may show only at the flush; ferror also catches
    // a write that failed earlier. Either one replaces the code set above.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::fprintf(stderr, "modplay: cannot write standard output: %s\n", std::strerror(errno));
      result.exitCode = kExitWriteFailed;
    }
    return result;
  }
  result.layout = std::move(check.layout);
  return result;
}

SongFacts FactsOf(const Options&, const GateResult& gate) { return SongFacts{gate.layout}; }

std::string LengthText(const std::optional<machine::Clocks>& length, bool endless) {
  if (!length) return "unknown (the module does not load)";
  // The length here is one round's, as the song itself has no end to measure.
  if (endless) return "without end (--loop), a round " + Duration(*length);
  return Duration(*length);
}

void TellModule(const Options& options, const module_info::ModuleLayout& layout, const std::string& length) {
  std::fprintf(stderr, "modplay: %s: \"%s\", %s, %s\n", Name(options).c_str(), layout.title.c_str(),
               module_info::FormatName(layout).c_str(), length.c_str());
}

}  // namespace modplay
