// modplay's command line and exit codes.
#pragma once
#include <string>
#include <vector>

namespace modplay {

struct Options {
  std::string module;                // host path of the module file being played
  std::vector<std::string> modules;  // all of them, in order
  std::string playlist;              // more of them, from this file
  bool quiet = false;                // -q: errors only
  bool verbose = false;              // -v: the module's description before it plays
  std::string wav;                   // render to this WAV file instead of playing
  std::string output;                // -o: render to this WAV or FLAC file, or - for a WAV stream
  double seconds = 0;                // 0: until the order list has played once
  bool rows = false;
  bool ticks = false;
  std::string tracePorts;
  bool info = false;                 // describe the module and exit
  bool force = false;                // play what the module check refuses, as the show's player would
  bool protracker = false;           // play as ProTracker 2.3 does, not as the show's player
  int startOrder = 0;                // the order entry the song starts at
  int repeat = 1;                    // times the order list plays
  bool loop = false;                 // without end
  std::vector<int> mute;             // channels 1..8 left out of the output
  double gainDb = 0;
  int stereoPercent = 100;           // 0 mono, 100 the card's pans, 200 wider
};

// Ended by signal N: 128 + N, the WAV and the trace finished.
enum ExitCode {
  kExitPlayed = 0,
  kExitCannotOpen = 1,      // the module is missing, not a regular file, or cannot be read or sought
  kExitUsage = 2,           // a bad command line, or an output that is an input
  kExitNoMemory = 3,        // DOS has not the memory the module needs
  kExitFault = 4,           // the virtual PC stopped
  kExitWriteFailed = 5,     // an output could not be written; the run stops there
  kExitNoSoundDevice = 6,   // live play without a sound device
  kExitNotAModule = 7,      // not a module this player plays (without --force)
  kExitOutOfMemory = 8,     // the host ran out of memory
};

// What a live run asks next of a list of files.
enum class FileStep { kNext, kPrevious, kQuit };
struct SongFacts;

// Each returns the exit code. songLength: the module's order count, for the
// progress bar; step: what the keys asked for after this file.
class RenderTarget;
// target: where several modules' renders go (none: options' own file).
int RenderWav(const Options& options, int songLength, RenderTarget* target = nullptr);
int PlayLive(const Options& options, const SongFacts& facts, FileStep& step);

}  // namespace modplay
