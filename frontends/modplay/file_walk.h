// The way through a run's list of files: each file in turn; n and p move
// to the next or previous one, a file that did not play is passed over in
// the direction the listener was going (back to the first playable one
// before it, or on from there when there is none), and q ends the list.
#pragma once
#include <cstddef>

#include "frontends/modplay/options.h"

namespace modplay {

class FileWalk {
 public:
  explicit FileWalk(size_t files) : files_(files) {}

  bool Over() const { return quit_ || at_ >= files_; }
  size_t At() const { return at_; }
  bool Quit() const { return quit_; }

  // After the file At(): what the keys asked for, and whether it played.
  void After(FileStep step, bool played) {
    if (step == FileStep::kQuit) {
      quit_ = true;
      return;
    }
    if (step == FileStep::kPrevious) backwards_ = true;
    else if (played) backwards_ = false;
    if (backwards_ && at_ > 0) {
      --at_;
      return;
    }
    // p on the first file plays it again; with nothing playable before, on.
    if (backwards_ && (step == FileStep::kPrevious || !played)) {
      backwards_ = false;
      if (step == FileStep::kPrevious) return;
    }
    ++at_;
  }

 private:
  size_t files_;
  size_t at_ = 0;
  bool backwards_ = false;
  bool quit_ = false;
};

}  // namespace modplay
