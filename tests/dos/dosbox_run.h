// One run of DOSBox, headless, in a scratch folder of its own: a folder
// mounted as C: with the files given, a batch file of commands whose exit
// codes are recovered with an errorlevel ladder, and the mixer's output
// captured as raw 16-bit stereo at 44,100 Hz.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace dos_test {

bool DosBoxInstalled();

struct DosBoxResult {
  bool finished = false;             // DOSBox ended before the time limit
  std::vector<int> exitCodes;        // one per command; -1 when it left none
  std::vector<int16_t> sound;        // interleaved left, right
  std::string dosboxLog;
};

class DosBoxRun {
 public:
  DosBoxRun();
  ~DosBoxRun();
  DosBoxRun(const DosBoxRun&) = delete;
  DosBoxRun& operator=(const DosBoxRun&) = delete;

  // The folder that DOS sees as C:\.
  const std::string& Drive() const { return drive_; }
  void Put(const std::string& dosName, const std::vector<uint8_t>& bytes);
  void CopyIn(const std::string& dosName, const std::string& hostPath);
  // A DOS command line; "> FILE" redirection is allowed.
  void Command(const std::string& line) { commands_.push_back(line); }
  DosBoxResult Run(int timeLimitSeconds);
  // A file the programs wrote, with DOS line ends made Unix ones.
  std::string Text(const std::string& dosName) const;

 private:
  std::string root_, drive_;
  std::vector<std::string> commands_;
};

}  // namespace dos_test
