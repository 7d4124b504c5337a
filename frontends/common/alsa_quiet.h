// ALSA's library writes its errors to standard error ("ALSA lib pcm.c:...")
// when SDL finds no device: these take them instead, so that a front end
// says what went wrong in one line of its own.
#pragma once
#include <string>

namespace frontend {

// Routes ALSA's error messages here from now on, if ALSA is on the system
// (it is loaded by its run-time name, as SDL loads it).
void QuietAlsa();
// The last message ALSA reported since QuietAlsa, empty if none.
std::string LastAlsaMessage();

}  // namespace frontend
