/*
 * Turns a parsed module layout and its tally of unplayed effects into lines of text. InfoLines
 * fixes their order and leaves the format line to FormatName and each sample's row to SampleLine.
 * The title and sample names pass through Printable first, because they are raw bytes from the
 * file.
 */
#include "frontends/module_info/info_text.h"

#include <cstdio>

#include "frontends/module_info/module_check.h"

namespace module_info {

namespace {

// Gives one character for each byte, so column widths hold. Where char is signed, bytes from 128
// up are negative, fail c >= 32 and become '?' too.
std::string Printable(const std::string& name) {
  std::string out;
  for (char c : name) out += (c >= 32 && c != 127) ? c : '?';
  return out;
}

std::string SampleLine(const SampleHeader& s) {
  char line[160];
  // A loop of one word (2 bytes) or less counts as none. Start 1000 with length 2000 reads
  // "1,000+2,000".
  std::string loop = s.loopLength > 2 ? Grouped(s.loopStart) + "+" + Grouped(s.loopLength) : "none";
  std::snprintf(line, sizeof line, "  %2d  %-22s  length %7s  loop %-15s  volume %2u  finetune %+d", s.number,
                Printable(s.name).c_str(), Grouped(s.length).c_str(), loop.c_str(), unsigned(s.volume), int(s.finetune));
  return line;
}

}  // namespace

std::string FormatName(const ModuleLayout& layout) {
  std::string channels = std::to_string(layout.channels) + " channels";
  if (layout.signature.empty()) return "15 samples (no signature), " + channels;
  return layout.signature + ", " + channels + ", 31 samples";
}

std::vector<std::string> InfoLines(const ModuleLayout& layout, const std::vector<UnplayedEffect>& unplayed,
                                   Playing playing) {
  std::vector<std::string> lines;
  lines.push_back("title: " + Printable(layout.title));
  lines.push_back("format: " + FormatName(layout));
  lines.push_back(playing == Playing::kProTracker
                      ? "played: as ProTracker 2.3 plays it (--protracker)"
                      : "played: as the show's player plays it (--protracker: as ProTracker 2.3 does)");
  lines.push_back("orders: " + std::to_string(layout.songLength) + ", patterns: " + std::to_string(layout.patternCount));
  lines.push_back("samples:");
  // A slot without sample data still gets a line when it has a name, so text kept in sample names
  // is shown.
  for (const SampleHeader& s : layout.samples)
    if (s.length > 0 || !s.name.empty()) lines.push_back(SampleLine(s));
  for (const UnplayedEffect& e : unplayed)
    lines.push_back(e.name + ": " + Grouped(e.cells) + (e.cells == 1 ? " cell" : " cells") +
                    " \u2014 ignored by this player; " + e.consequence);
  return lines;
}

}  // namespace module_info
