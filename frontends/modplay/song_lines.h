// --rows and --ticks: the song's row starts as "ms order row" and its ticks
// as "ms" and each channel's "period freqControl volume", one a line.
#pragma once
#include <cstdio>
#include <vector>

#include "frontends/modplay/program_session.h"

namespace modplay {

void WriteSongLines(const std::vector<SongEvent>& events, bool rows, bool ticks, std::FILE* out);

}  // namespace modplay
