/*
 * Renders a run as text and checks it against a pinned file, stopping at the first mismatch.
 * MatchesTrace compares whole lines and passes the first unequal pair to Difference, which splits
 * both into words and asks the caller's WordNamer what the differing one is. WriteTrace marks
 * headers with the '#' that MatchesTrace skips, so its output can be read back. Repinning only
 * reports what the environment asks for; the caller chooses between writing and comparing.
 */
#include "tests/golden/golden_trace.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace golden {

namespace {

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string Difference(const std::string& run, const std::string& pinned, const WordNamer& name) {
  const std::vector<std::string> a = Words(run), b = Words(pinned);
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] == b[i]) continue;
    const std::string what = a[0] == "sound" && a.size() > 1 ? "the sound from frame " + a[1] : name(a, i);
    return what + " is " + a[i] + ", pinned " + b[i];
  }
  return "the run's line has " + std::to_string(a.size()) + " words, the pin's " + std::to_string(b.size());
}

}  // namespace

bool Repinning() {
  const char* v = std::getenv("BRONTILE_REPIN");
  // Unset, empty and exactly "0" mean no; any other text, even "false", means yes.
  return v && *v && std::string(v) != "0";
}

void WriteTrace(const std::string& path, const std::vector<std::string>& header, const std::vector<std::string>& lines) {
  std::ofstream out(path);
  for (const std::string& h : header) out << "# " << h << '\n';
  for (const std::string& l : lines) out << l << '\n';
  // Closing flushes the buffered text, so a failed open, write or flush all show in the stream's
  // state below.
  out.close();
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

::testing::AssertionResult MatchesTrace(const std::string& path, const std::vector<std::string>& lines,
                                        const WordNamer& name) {
  std::ifstream in(path);
  if (!in) return ::testing::AssertionFailure() << "no pinned trace at " << path;
  std::vector<std::string> pinned;
  for (std::string l; std::getline(in, l);)
    if (l.empty() || l[0] != '#') pinned.push_back(l);
  for (size_t i = 0; i < lines.size() && i < pinned.size(); ++i) {
    if (lines[i] == pinned[i]) continue;
    return ::testing::AssertionFailure() << path << ", trace line " << i + 1 << ": "
                                         << Difference(lines[i], pinned[i], name) << "\n  run: " << lines[i]
                                         << "\n  pin: " << pinned[i];
  }
  // Here the shared lines all match, so the shorter size indexes the first extra line: 10 lines
  // against 8 pinned show lines[8].
  if (lines.size() != pinned.size())
    return ::testing::AssertionFailure() << path << ": the run has " << lines.size() << " lines, the pin "
                                         << pinned.size() << "; first unmatched: "
                                         << (lines.size() > pinned.size() ? "run: " + lines[pinned.size()]
                                                                          : "pin: " + pinned[lines.size()]);
  return ::testing::AssertionSuccess();
}

// block must be at least 1, since the loop advances by it. The last block may be short: 1000
// frames in blocks of 512 give lines for frames 0 and 512, the second hashing 488 frames.
std::vector<std::string> SoundBlocks(const std::vector<int16_t>& interleaved, size_t block) {
  std::vector<std::string> lines;
  const size_t frames = interleaved.size() / 2;
  for (size_t first = 0; first < frames; first += block) {
    uint64_t hash = 0xcbf29ce484222325ull;
    // Samples go in low byte first whatever the host's byte order, so a pin holds across machines.
    for (size_t k = 2 * first; k < 2 * std::min(frames, first + block); ++k)
      for (int byte = 0; byte < 2; ++byte) hash = (hash ^ uint8_t(uint16_t(interleaved[k]) >> (8 * byte))) * 0x100000001b3ull;
    char text[64];
    std::snprintf(text, sizeof text, "sound %zu %016" PRIx64, first, hash);
    lines.push_back(text);
  }
  return lines;
}

// Value 7 is channel 2's frequency control: 7 / 3 = 2, 7 % 3 = 1.
std::string ChannelValueName(size_t k) {
  static const char* const kValues[] = {"period", "frequency control", "volume"};
  return "channel " + std::to_string(k / 3) + "'s " + kValues[k % 3];
}

}  // namespace golden
