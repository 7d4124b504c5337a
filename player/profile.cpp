#include "player/profile.h"

namespace player {

Profile profile = kShowProfile;

}  // namespace player
