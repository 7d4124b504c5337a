// The files a run of the show reads and writes, for the checks made before
// anything is written.
#pragma once
#include <string>
#include <vector>

#include "frontends/brontile/options.h"
#include "frontends/common/file_checks.h"

// The show's files in the current folder, which no output may overwrite.
std::vector<frontend::NamedFile> ShowInputs();
// Every file the run will write, the frames aside.
std::vector<frontend::NamedFile> ShowOutputs(const ShowOptions& options);
// A file of the recording: recordDir/name.
std::string RecordPath(const ShowOptions& options, const std::string& name);
