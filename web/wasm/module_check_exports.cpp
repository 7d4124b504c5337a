// The page's judgement of a file the visitor gave, by the library modplay
// uses: whether the player plays it and, if not, what it looks like; the
// warning for sample data the file lacks; and the module's description.
// The script writes the file into the page's file system, calls
// web_check_module, then reads the parts it shows.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frontends/module_info/info_text.h"
#include "frontends/module_info/module_check.h"
#include "frontends/module_info/unplayed_effects.h"

namespace {

struct Verdict {
  std::string refusal, warning, title, format, info;
  int orders = 0;
};
Verdict verdict;

}  // namespace

extern "C" {

// 1 when the player plays the file at path (as the show's player, or with
// protracker as ProTracker 2.3 does); the parts below are then set.
EMSCRIPTEN_KEEPALIVE int web_check_module(const char* path, int protracker) {
  const module_info::Playing playing = protracker ? module_info::Playing::kProTracker : module_info::Playing::kShowPlayer;
  verdict = Verdict{};
  std::vector<uint8_t> bytes;
  std::FILE* file = std::fopen(path, "rb");
  bool read = file != nullptr;
  uint8_t chunk[65536];
  for (size_t n; read && (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  if (file) read = !std::ferror(file) && std::fclose(file) == 0;
  if (!read) {
    verdict.refusal = "the page could not read the file";
    return 0;
  }
  module_info::ModuleCheck check = module_info::CheckModule(bytes, playing);
  verdict.refusal = check.refusal;
  verdict.warning = check.warning;
  if (!check.layout) return 0;
  verdict.title = check.layout->title;
  verdict.format = module_info::FormatName(*check.layout);
  verdict.orders = check.layout->songLength;
  for (const std::string& line :
       module_info::InfoLines(*check.layout, module_info::UnplayedEffects(bytes, *check.layout, playing), playing))
    verdict.info += line + '\n';
  return 1;
}

EMSCRIPTEN_KEEPALIVE const char* web_check_refusal() { return verdict.refusal.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* web_check_warning() { return verdict.warning.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* web_check_title() { return verdict.title.c_str(); }
EMSCRIPTEN_KEEPALIVE const char* web_check_format() { return verdict.format.c_str(); }
EMSCRIPTEN_KEEPALIVE int web_check_orders() { return verdict.orders; }
// modplay --info's lines, each ending in a newline.
EMSCRIPTEN_KEEPALIVE const char* web_check_info() { return verdict.info.c_str(); }

}  // extern "C"
