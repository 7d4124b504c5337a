/*
 * Turns the marks of a running program into rows of a tab-separated file and a progress line.
 * OnMark keeps the last finished step, from which Progress derives both the bar's fraction and the
 * step under way. Steps are counted whether or not a file is open.
 */
#include "frontends/brontile/show_events.h"

#include <cinttypes>

#include "show/show.h"

std::string ShowEvents::Open(const std::string& eventsPath) {
  if (eventsPath.empty()) return {};
  std::string error = file_.Open(eventsPath);
  if (error.empty()) std::fputs("ms\tstep\torder\trow\n", file_.Stream());
  return error;
}

bool ShowEvents::OnMark(machine::Clocks now, uint16_t what, uint16_t a, uint16_t b) {
  // kMarkShowStep itself is no step: steps run from 1 to kSteps, so 0 can mean that none has
  // finished.
  if (what <= kMarkShowStep || what > kMarkShowStep + kSteps) return false;
  lastStep_ = what - kMarkShowStep;
  if (std::FILE* f = file_.Stream()) {
    std::fprintf(f, "%" PRIu64 "\t%d\t", machine::Milliseconds(now), lastStep_);
    // 0xFFFF in a means no order and row; both columns then stay, empty.
    if (a != 0xFFFF) std::fprintf(f, "%u\t%u\n", unsigned(a), unsigned(b));
    else std::fputs("\t\n", f);
    std::fflush(f);  // a run killed later still leaves the steps it made
  }
  return true;
}

std::string ShowEvents::Describe(int step) const {
  static const char* const kNames[kSteps + 1] = {
      "starting",           "loading the pictures", "mode 0x13",          "black palette",
      "picture 1 drawn",    "black hold",           "fade-in",            "palette of scene 1",
      "wait for order 2",   "zoom of picture 2",    "wait for order 4",   "screen cleared",
      "black palette",      "picture 3 drawn",      "black hold",         "fade-in",
      "palette of scene 2", "wait for order 6",     "zoom of picture 4",  "wait for order 7 row 63"};
  return step >= 0 && step <= kSteps ? kNames[step] : "";
}

void ShowEvents::Progress(machine::Clocks now) {
  char detail[96];
  // The step under way is the one after the last finished.
  int current = lastStep_ < kSteps ? lastStep_ + 1 : kSteps;
  // With lastStep_ 5 this names step 6, "fade-in", while the bar stands at 5/19, or 26%.
  std::snprintf(detail, sizeof detail, "%5.1f s  step %d/%d %s", double(machine::Milliseconds(now)) / 1000.0,
                current, kSteps, Describe(current).c_str());
  progress_.Show(double(lastStep_) / kSteps, detail);
}
