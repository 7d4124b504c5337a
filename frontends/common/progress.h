// A one-line progress bar on a terminal's standard error; silent when
// standard error is not a terminal.
#pragma once
#include <string>

namespace frontend {

class ProgressBar {
 public:
  explicit ProgressBar(std::string label);
  ~ProgressBar();
  // fraction 0..1, and a short text shown after the bar.
  void Show(double fraction, const std::string& detail);
  void Finish();

 private:
  std::string label_;
  bool enabled_;
  bool shown_ = false;
  int lastPermille_ = -1;
  std::string lastDetail_;
};

}  // namespace frontend
