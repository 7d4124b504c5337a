#include "frontends/module_info/module_check.h"

#include "frontends/module_info/file_kind.h"

namespace module_info {

namespace {

constexpr uint32_t kHeader31 = 1084;
constexpr uint32_t kHeader15 = 600;

bool PrintableName(std::span<const uint8_t> bytes, size_t at, size_t size) {
  for (size_t i = at; i < at + size; ++i)
    if (bytes[i] != 0 && (bytes[i] < 32 || bytes[i] == 127)) return false;
  return true;
}

// A 15-sample header carries no signature: its values must be a module's.
bool Plausible15(std::span<const uint8_t> bytes) {
  if (bytes.size() < kHeader15 || !PrintableName(bytes, 0, 20)) return false;
  ModuleLayout layout = ReadLayout(bytes, false);
  for (int s = 0; s < 15; ++s) {
    const SampleHeader& h = layout.samples[size_t(s)];
    if (!PrintableName(bytes, 20 + 30 * size_t(s), 22) || h.volume > 64 || h.length > bytes.size()) return false;
  }
  if (layout.songLength < 1 || layout.songLength > 128) return false;
  for (uint8_t entry : layout.orders)
    if (entry >= 128) return false;
  return true;
}

bool HasSignature(std::span<const uint8_t> bytes, const char* text) {
  return bytes.size() >= kHeader31 && std::equal(text, text + 4, bytes.begin() + 1080);
}

// Nothing the player knows: what it looks like instead.
std::string Unknown(std::span<const uint8_t> bytes) {
  for (const char* other : {"M!K!", "4CHN"})
    if (HasSignature(bytes, other))
      return std::string("a module signed ") + other +
             ", which this player does not know (it reads M.K., FLT4, 6CHN, 8CHN and OCTA)";
  std::string kind = RecognisedKind(bytes);
  if (!kind.empty()) return "not a ProTracker module (" + kind + ")";
  // The start of a module the file cuts short: printable names where the
  // first samples' headers stand.
  if (bytes.size() < kHeader31 && bytes.size() >= 20 + 30 && PrintableName(bytes, 0, 20) &&
      PrintableName(bytes, 20, 22))
    return Grouped(bytes.size()) + " bytes, the header needs " + Grouped(kHeader31);
  return "not a ProTracker module (unknown data)";
}

}  // namespace

std::string Grouped(uint64_t value) {
  std::string digits = std::to_string(value);
  for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ",");
  return digits;
}

ModuleCheck CheckModule(std::span<const uint8_t> bytes) {
  ModuleCheck check;
  if (bytes.empty()) {
    check.refusal = "empty file";
    return check;
  }
  bool has31 = bytes.size() >= kHeader31 && ChannelsOfSignature(bytes.subspan<1080, 4>()) != 0;
  if (!has31 && !Plausible15(bytes)) {
    check.refusal = Unknown(bytes);
    return check;
  }
  ModuleLayout layout = ReadLayout(bytes, has31);
  uint64_t patternsEnd = uint64_t(layout.headerBytes) + layout.PatternBytes();
  if (patternsEnd > bytes.size()) {
    check.refusal = Grouped(bytes.size()) + " bytes, the header and patterns need " + Grouped(patternsEnd);
    return check;
  }
  uint64_t implied = patternsEnd + layout.SampleBytesRead();
  if (implied > bytes.size()) {
    check.missingSampleBytes = implied - bytes.size();
    check.warning = "the sample data is cut short: " + Grouped(check.missingSampleBytes) + " of " +
                    Grouped(layout.SampleBytesRead()) + " bytes are missing";
  }
  check.layout = std::move(layout);
  return check;
}

}  // namespace module_info
