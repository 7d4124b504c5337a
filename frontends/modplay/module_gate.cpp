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
  uint64_t ms = (clocks * 1000 + machine::kPitHz / 2) / machine::kPitHz;
  char text[32];
  std::snprintf(text, sizeof text, "%u:%02u.%03u", unsigned(ms / 60000), unsigned(ms / 1000 % 60), unsigned(ms % 1000));
  return text;
}

std::optional<machine::Clocks> LengthOf(const Options& options, machine::ProgramResult* result = nullptr) {
  std::string dosName;
  machine::MachineConfig config = ConfigFor(options, dosName);
  return SongLength(config, RequestFor(options, dosName), result);
}

std::string LengthText(const std::optional<machine::Clocks>& length) {
  return length ? Duration(*length) : std::string("unknown (the module does not load)");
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
    if (options.force && !options.info) return result;
    std::fprintf(stderr, "modplay: %s: %s\n", Name(options).c_str(), check.refusal.c_str());
    result.exitCode = kExitNotAModule;
    return result;
  }
  if (!check.warning.empty() && !options.quiet)
    std::fprintf(stderr, "modplay: %s: %s\n", Name(options).c_str(), check.warning.c_str());
  if (options.verbose && !options.info)
    for (const std::string& line : module_info::InfoLines(*check.layout, module_info::UnplayedEffects(bytes, *check.layout, playing), playing))
      std::fprintf(stderr, "modplay: %s\n", line.c_str());
  if (options.info) {
    for (const std::string& line : module_info::InfoLines(*check.layout, module_info::UnplayedEffects(bytes, *check.layout, playing), playing))
      std::printf("%s\n", line.c_str());
    machine::ProgramResult program;
    std::optional<machine::Clocks> length = LengthOf(options, &program);
    std::printf("duration: %s as this player plays it\n", LengthText(length).c_str());
    // The program could not open the module, or DOS has not the memory
    // for it: the run ends as a render would, saying why. Any other end
    // leaves the length unknown.
    bool unopened = program.reason == machine::StopReason::kExited &&
                    (program.exitCode == modplay_program::kExitCannotOpen ||
                     program.exitCode == modplay_program::kExitNoMemory);
    result.exitCode = !length && unopened ? Finish(options, program, "") : kExitPlayed;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      std::fprintf(stderr, "modplay: cannot write standard output: %s\n", std::strerror(errno));
      result.exitCode = kExitWriteFailed;
    }
    return result;
  }
  result.layout = std::move(check.layout);
  return result;
}

SongFacts FactsOf(const Options& options, const GateResult& gate) {
  SongFacts facts;
  facts.layout = gate.layout;
  facts.length = LengthOf(options);
  return facts;
}

void TellModule(const Options& options, const module_info::ModuleLayout& layout,
                const std::optional<machine::Clocks>& length) {
  std::fprintf(stderr, "modplay: %s: \"%s\", %s, %s\n", Name(options).c_str(), layout.title.c_str(),
               module_info::FormatName(layout).c_str(), LengthText(length).c_str());
}

}  // namespace modplay
