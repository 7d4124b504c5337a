// modplay: plays a ProTracker module through the module player and the GF1
// card on the virtual PC, live through the sound device or into a WAV file.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "frontends/common/file_checks.h"
#include "frontends/common/option_checks.h"
#include "frontends/common/output_file.h"
#include "frontends/common/process_setup.h"
#include "frontends/common/sdl_audio.h"
#include "frontends/modplay/file_walk.h"
#include "frontends/modplay/module_gate.h"
#include "frontends/modplay/options.h"
#include "frontends/modplay/playlist.h"
#include "frontends/modplay/program_session.h"
#include "frontends/modplay/render_target.h"
#include "frontends/modplay/sound_file.h"
#include "frontends/modplay/run_common.h"

namespace {

// Why the module cannot be played as named, or empty: the program opens it
// through DOS, which reads a backslash as a folder separator, and its command
// tail holds a name of at most kLongestDosName characters; without waiting
// on a FIFO.
std::string CannotOpenModule(const std::string& module) {
  std::string name = std::filesystem::path(module).filename().string();
  std::string carried = modplay::TailName(name);
  // The limit is on the name itself, so a carried text that begins with a quote has its two quote
  // characters taken off the count: 12 characters with quotes count as 10.
  if (carried.size() - (carried[0] == '"' ? 2 : 0) > modplay::kLongestDosName)
    return "the file name is longer than the " + std::to_string(modplay::kLongestDosName) +
           " characters the program's command tail holds";
  if (name.find('\\') != std::string::npos) return "DOS reads the backslash in its name as a folder separator";
  return frontend::NotARegularFile(module);
}

// The files the run reads, which no output may be.
std::vector<frontend::NamedFile> Inputs(const modplay::Options& options) {
  // options.module is the one file whose turn it is, since Main sets it before each PlayModule
  // call; the clash check is therefore made again for every module in the list.
  std::vector<frontend::NamedFile> inputs = {{"the module", options.module}};
  if (!options.playlist.empty()) inputs.push_back({"the playlist", options.playlist});
  return inputs;
}

// The files the run will write; "-" is standard output, where rows and
// ticks go.
std::vector<frontend::NamedFile> Outputs(const modplay::Options& options) {
  // By the time this is called Main has put the current module's own file name in place of a
  // pattern such as %n, so the names compared are those really written.
  std::vector<frontend::NamedFile> outputs;
  if (!options.wav.empty()) outputs.push_back({"--wav", options.wav});
  if (!options.output.empty()) outputs.push_back({"-o", options.output});
  if (!options.tracePorts.empty()) outputs.push_back({"--trace-ports", options.tracePorts});
  // Rows and ticks share standard output, so it is entered once even when both are asked for, and
  // under --rows then. Two entries for "-" would be two outputs of the same name.
  if (options.rows || options.ticks) outputs.push_back({options.rows ? "--rows" : "--ticks", "-"});
  return outputs;
}

}  // namespace

// Checks and plays options.module; -1 when nothing of the command line
// stops the list, else the exit code.
int PlayModule(const modplay::Options& options, bool render, modplay::FileStep& step, modplay::RenderTarget* target) {
  // Set before the first return, because Main hands step to FileWalk::After whatever the result. A
  // file refused below thus counts as a plain step on, and the walk keeps the direction it already
  // had.
  step = modplay::FileStep::kNext;
  // Told before the sound device is looked for.
  std::string why = CannotOpenModule(options.module);
  if (!why.empty()) {
    std::fprintf(stderr, "modplay: cannot open %s: %s\n", options.module.c_str(), why.c_str());
    return modplay::kExitCannotOpen;
  }
  std::vector<frontend::NamedFile> outputs = Outputs(options);
  std::string clash = frontend::OutputClash(Inputs(options), outputs);
  // This holds for --wav alone: the same destination under -o may get a stream without final
  // sizes. An earlier clash keeps its own message.
  if (clash.empty() && !options.wav.empty() && !frontend::CannotTakeSizes(options.wav).empty())
    clash = "--wav " + options.wav + ": " + frontend::CannotTakeSizes(options.wav) +
            ", and a WAV file's sizes are written at its end: name a file or redirect to one, or use -o " +
            options.wav + " for a WAV stream";
  if (!clash.empty()) {
    std::fprintf(stderr, "modplay: %s\n", clash.c_str());
    // The fault lies in the command line, not in this module, so the list ends here. Main still
    // returns kExitUsage, since it sets the code back to kExitPlayed on a quit only if the file
    // played.
    step = modplay::FileStep::kQuit;
    return modplay::kExitUsage;
  }
  modplay::GateResult gate = modplay::CheckModuleFile(options);
  // A negative code lets the module go on; 0 or more settles this file before RenderWav or
  // PlayLive is called.
  if (gate.exitCode >= 0) return gate.exitCode;
  // A render takes no keys, so step stays kNext from the top of this function. Without a layout
  // the song length is handed on as 0.
  if (render) return modplay::RenderWav(options, gate.layout ? gate.layout->songLength : 0, target);
  return modplay::PlayLive(options, modplay::FactsOf(options, gate), step);
}

namespace {

int Main(int argc, char** argv) {
  modplay::Options options;
  CLI::App app{"modplay: plays a ProTracker module live, or renders it to a WAV or FLAC file, the way the GF1\n"
               "player plays it on the virtual PC (M.K., FLT4, 6CHN, 8CHN, OCTA or 15 samples)."};
  app.set_version_flag("--version", "modplay " BRONTILE_VERSION);
  app.add_option("modules", options.modules, "the module files, played one after the other");
  app.add_option("--playlist", options.playlist, "play the modules this file names, one a line (M3U comments ignored)")
      ->check(frontend::NotEmpty());
  app.add_flag("-q,--quiet", options.quiet, "tell nothing but errors: no header, warning, progress or status line");
  app.add_flag("-v,--verbose", options.verbose, "describe each module before it plays, as --info does");
  app.add_option("--wav", options.wav,
                 "render to this WAV file (44,100 Hz stereo 16-bit) as fast as possible; - is standard output, "
                 "when that is a file. Several modules go into it one after the other; with %n in the name "
                 "(the module's name without its ending), or a name ending in / (a folder), each has a file "
                 "of its own")
      ->check(frontend::NotEmpty());
  app.add_option("-o", options.output,
                 "render to this file as fast as possible: WAV or FLAC by its name's ending (.wav, .flac), "
                 "or - for a WAV stream on standard output. Several modules (or --playlist) go into it one "
                 "after the other; with %n in the name (the module's name without its ending), or a name "
                 "ending in / (a folder, for FOLDER/%n.wav), each has a file of its own")
      ->check(frontend::NotEmpty())
      ->excludes("--wav");
  app.add_option("--seconds", options.seconds,
                 "play this many seconds of the player's 1,000.15 Hz timer, 0.001 to 24,000 (default: until the "
                 "order list has played once, at most 10 minutes)")
      ->check(frontend::SecondsFromTo(0.001, frontend::kLongestRunSeconds, "0.001 to 24,000"));
  app.add_flag("--rows", options.rows, "print each row start as: ms order row");
  app.add_flag("--ticks", options.ticks, "print each song tick as: ms, then period freqControl volume per channel");
  app.add_option("--trace-ports", options.tracePorts,
                 "write every port access of the virtual PC to this file; - is standard output")
      ->check(frontend::NotEmpty());
  app.add_flag("--info", options.info,
               "describe the module (format, samples, the effects this player does not act on, the song's length "
               "as it plays it) and exit");
  app.add_flag("--force", options.force, "play a file the module check refuses, as the show's player would");
  app.add_flag("--protracker", options.protracker,
               "play as ProTracker 2.3 does (PAL pitch, linear volume, exact tempo, every effect it plays, "
               "M!K!, 4CHN, FLT8 and xCHN too) rather than as the show's player");
  // The range matches the 128 entries of the order table, and PlayLive narrows the value to
  // uint8_t, which this check keeps lossless.
  app.add_option("--start", options.startOrder, "start at this order entry, 0 to 127, and end at the list's end")
      ->check(frontend::WholeNumberFromTo(0, 127));
  app.add_option("--repeat", options.repeat, "play the order list this many times, 1 to 100")
      ->check(frontend::WholeNumberFromTo(1, 100));
  app.add_flag("--loop", options.loop, "play the order list again and again (live, or with --seconds)");
  // One argument a time, split at its commas: a file named after it is not
  // taken for a channel.
  app.add_option("--mute", options.mute, "leave these channels (1 to 8) out of the output, e.g. 1,3")
      ->delimiter(',')
      ->allow_extra_args(false)
      ->check(frontend::WholeNumberFromTo(1, 8));
  // PlayLive turns the dB into a factor of 10^(dB/20): 20 gives 10, -40 gives 0.01 and 40 gives
  // 100, multiplied by the listener's volume.
  app.add_option("--gain", options.gainDb, "amplify the output by this many dB, -40 to 40; clipped samples are counted")
      ->check(frontend::DecimalFromTo(-40, 40, true, "a number of dB", "-40 to 40", "DB"));
  app.add_option("--stereo", options.stereoPercent,
                 "stereo width in percent: 0 mono, 100 the card's pans (the default), up to 200 wider")
      ->check(frontend::WholeNumberFromTo(0, 200));
  int parsed =
      frontend::ParseCommandLine(app, argc, argv, "modplay", modplay::kExitUsage, modplay::kExitWriteFailed);
  if (parsed >= 0) return parsed;

  // Comes before the playlist is read, so that a signal during the reading is caught and can be
  // told from a playlist that cannot be opened.
  modplay::CatchStopSignals();
  if (!options.playlist.empty()) {
    std::string error;
    std::vector<std::string> listed = modplay::ReadPlaylist(options.playlist, error);
    if (!error.empty()) {
      std::fprintf(stderr, "modplay: %s\n", error.c_str());
      // A stop signal gives the shell's usual code of 128 plus its number: SIGINT, 2, gives 130.
      return modplay::stopSignal.load() != 0 ? 128 + modplay::stopSignal.load() : modplay::kExitCannotOpen;
    }
    // The playlist's modules follow those named on the command line. The check for an empty list
    // comes after this, so a playlist alone is enough.
    options.modules.insert(options.modules.end(), listed.begin(), listed.end());
  }
  if (options.modules.empty()) {
    std::fprintf(stderr, "modplay: no module given (a file, or --playlist)\n");
    return modplay::kExitUsage;
  }
  bool render = !options.wav.empty() || !options.output.empty();
  // A reference, not a copy: what is assigned to renderName below lands in options.wav or
  // options.output, where the checks and the render read it. -o excludes --wav, so at most one of
  // them is set. In a live run both are empty and nothing is assigned.
  std::string& renderName = options.output.empty() ? options.wav : options.output;
  // Several modules, or a name for each: a single render writes its own file.
  std::optional<modplay::RenderTarget> target;
  if (render && (options.modules.size() > 1 || modplay::RenderTarget(renderName).OneFileEach())) {
    // The target has to take the name as given before the next line overwrites it, because every
    // later NameFor call starts from that pattern.
    target.emplace(renderName);
    // The first module's name goes in now so that the format check further down sees a real file
    // name with an ending, not a folder. modules[0] exists, as an empty list has returned above.
    renderName = target->NameFor(options.modules[0]);
    std::string clash = target->Clash(options.modules);
    if (!clash.empty()) {
      std::fprintf(stderr, "modplay: %s: %s\n", options.output.empty() ? "--wav" : "-o", clash.c_str());
      return modplay::kExitUsage;
    }
  }
  // One trace file a run: a second module's would overwrite the first's.
  if (options.modules.size() > 1 && !options.tracePorts.empty() && options.tracePorts != "-") {
    std::fprintf(stderr, "modplay: --trace-ports %s takes the trace of one module; %zu were given (- takes them all)\n",
                 options.tracePorts.c_str(), options.modules.size());
    return modplay::kExitUsage;
  }
  // --seconds accepts nothing below 0.001, so 0 here means that it was not given. Played live, a
  // loop may run until the listener ends it.
  if (options.loop && render && options.seconds == 0) {
    std::fprintf(stderr, "modplay: --loop with a file to render would render without end: give --seconds\n");
    return modplay::kExitUsage;
  }
  if (!options.output.empty() && !modplay::SoundFile::UnknownFormat(options.output).empty()) {
    std::fprintf(stderr, "modplay: %s\n", modplay::SoundFile::UnknownFormat(options.output).c_str());
    return modplay::kExitUsage;
  }
  // Each file in turn; a file that cannot be played is told and passed over,
  // and the exit code is the last such file's, or 0 when q ends the list.
  int code = modplay::kExitPlayed;
  // The signal is looked at before each file, so one that arrives between two modules starts no
  // further one. FileWalk moves in After, hence the empty step of the loop.
  for (modplay::FileWalk walk(options.modules.size()); !walk.Over() && modplay::stopSignal.load() == 0;) {
    options.module = options.modules[walk.At()];
    // Worked out anew each turn, since the name still holds the previous module's.
    if (target) renderName = target->NameFor(options.module);
    modplay::FileStep step;
    int result = PlayModule(options, render, step, target ? &*target : nullptr);
    // A later success does not clear an earlier failure: three files of which only the second
    // fails end with the second's code.
    if (result != modplay::kExitPlayed) code = result;
    // Codes from 128 up stand for a stop signal, and after a failed write the remaining files are
    // not tried. Both leave the loop without moving the walk, but still reach the target's Close
    // below.
    if (result >= 128 || result == modplay::kExitWriteFailed) break;
    walk.After(step, result == modplay::kExitPlayed);
    // q on a file that played clears the failures of earlier files. A quit set by an output clash
    // comes with kExitUsage and so keeps its code.
    if (walk.Quit() && result == modplay::kExitPlayed) code = modplay::kExitPlayed;
  }
  // Closing can itself fail, so its result counts towards the exit code. If a write failure has
  // already set the code, no second message is printed.
  if (target) {
    std::string failure = target->Close();
    if (!failure.empty() && code != modplay::kExitWriteFailed) {
      std::fprintf(stderr, "modplay: %s\n", failure.c_str());
      code = modplay::kExitWriteFailed;
    }
  }
  frontend::QuitSdl();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before anything opens a file: POSIX gives out the lowest free descriptor, so with 0,
  // 1 or 2 closed at the start an output file could take that number and receive the messages
  // meant for standard error.
  frontend::ReserveStandardStreams();
  return frontend::RunMain("modplay", modplay::kExitOutOfMemory, Main, argc, argv);
}
