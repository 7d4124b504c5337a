#include "frontends/brontile/show_events.h"

#include <cinttypes>

#include "show/show_steps.h"

std::string ShowEvents::Open(const std::string& eventsPath) {
  if (eventsPath.empty()) return {};
  std::string error = file_.Open(eventsPath);
  if (error.empty()) std::fputs("ms\tstep\torder\trow\n", file_.Stream());
  return error;
}

bool ShowEvents::OnMark(machine::Clocks now, uint16_t what, uint16_t a, uint16_t b) {
  if (what <= kMarkShowStep || what > kMarkShowStep + kShowStepCount) return false;
  lastStep_ = what - kMarkShowStep;
  if (std::FILE* f = file_.Stream()) {
    std::fprintf(f, "%" PRIu64 "\t%d\t", machine::Milliseconds(now), lastStep_);
    if (a != kNoPosition) std::fprintf(f, "%u\t%u\n", unsigned(a), unsigned(b));
    else std::fputs("\t\n", f);
    std::fflush(f);  // a run killed later still leaves the steps it made
  }
  return true;
}

// Step 0 is the time before the first has finished.
std::string ShowEvents::Describe(int step) const {
  if (step == 0) return "starting";
  return step > 0 && step <= kShowStepCount ? kShowSteps[step - 1].name : "";
}

void ShowEvents::Progress(machine::Clocks now) {
  char detail[96];
  // The step under way is the one after the last finished.
  int current = lastStep_ < kShowStepCount ? lastStep_ + 1 : kShowStepCount;
  std::snprintf(detail, sizeof detail, "%5.1f s  step %d/%d %s", double(machine::Milliseconds(now)) / 1000.0,
                current, int(kShowStepCount), Describe(current).c_str());
  progress_.Show(double(lastStep_) / kShowStepCount, detail);
}
