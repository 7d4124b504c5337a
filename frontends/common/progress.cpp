/*
 * Redraws one terminal line in place, and only when the permille or the text has changed. Finish
 * erases that line and does nothing if none is showing, so the destructor may call it again.
 */
#include "frontends/common/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace frontend {

ProgressBar::ProgressBar(std::string label) : label_(std::move(label)), enabled_(isatty(STDERR_FILENO)) {}

ProgressBar::~ProgressBar() { Finish(); }

void ProgressBar::Show(double fraction, const std::string& detail) {
  if (!enabled_) return;
  int permille = int(std::clamp(fraction, 0.0, 1.0) * 1000);
  if (permille == lastPermille_ && detail == lastDetail_) return;
  lastPermille_ = permille;
  lastDetail_ = detail;
  constexpr int kWidth = 30;
  // At 263 permille, 7 of the 30 cells are filled.
  int filled = permille * kWidth / 1000;
  std::fprintf(stderr, "\r%s [%s%s] %3d%% %s\033[K", label_.c_str(), std::string(filled, '#').c_str(),
               std::string(kWidth - filled, '.').c_str(), permille / 10, detail.c_str());
  std::fflush(stderr);
  shown_ = true;
}

void ProgressBar::Finish() {
  if (shown_) std::fputs("\r\033[K", stderr);
  shown_ = false;
}

}  // namespace frontend
