// Where the renders of a run's modules go. A plain name takes them all, one
// after the other in one file, as xmp renders several modules; a name with
// %n in it, or a folder (a name ending in /, for FOLDER/%n.wav), gives each
// module a file of its own, %n its file name without its ending.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "frontends/modplay/sound_file.h"

namespace modplay {

class RenderTarget {
 public:
  // name: --wav's or -o's.
  explicit RenderTarget(const std::string& name);

  bool OneFileEach() const { return pattern_; }
  // Why these modules cannot be rendered to the name, empty if they can: a
  // pattern that gives two of them one file.
  std::string Clash(const std::vector<std::string>& modules) const;
  // The file the module renders to.
  std::string NameFor(const std::string& module) const;
  // The one file all the modules go into, opened by the first that renders;
  // none when each has a file of its own.
  SoundFile* Shared() { return pattern_ ? nullptr : &shared_; }
  // A module's song reached the one file.
  void NoteRendered() { rendered_ = true; }
  // Finishes the one file: the failure's message, if a write failed. A file
  // into which no module rendered is discarded as a single render's is.
  std::string Close();

 private:
  std::string name_;
  bool pattern_ = false;
  SoundFile shared_;
  bool rendered_ = false;
};

}  // namespace modplay
