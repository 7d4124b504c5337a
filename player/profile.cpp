#include "player/profile.h"

namespace player {

Profile profile = {true, true, true, true, true, true, true, true};

void UseShowProfile() { profile = Profile{true, true, true, true, true, true, true, true}; }
// UseProTrackerProfile: protracker_sequencer.cpp, beside what it installs.

}  // namespace player
