#include "frontends/module_info/module_check.h"

#include <algorithm>

#include "frontends/module_info/file_kind.h"
#include "modplay_program/module_verdict.h"

namespace module_info {

namespace {

using namespace modplay_program;

bool HasSignature(std::span<const uint8_t> bytes, const char* text) {
  return bytes.size() >= kHeader31Bytes && std::equal(text, text + 4, bytes.begin() + protracker::kSignatureAt);
}

// Nothing the player reads: what it looks like instead.
std::string Unknown(std::span<const uint8_t> head, uint64_t fileSize, const Verdict& verdict) {
  for (const char* other : {"M!K!", "4CHN"})
    if (HasSignature(head, other))
      return std::string("a module signed ") + other +
             ", which this player does not know (it reads M.K., FLT4, 6CHN, 8CHN and OCTA)";
  std::string kind = RecognisedKind(head);
  if (!kind.empty()) return "not a ProTracker module (" + kind + ")";
  if (verdict.kind == kVerdictHeaderCut)
    return Grouped(fileSize) + " bytes, the header needs " + Grouped(verdict.needed);
  return "not a ProTracker module (unknown data)";
}

}  // namespace

std::string Grouped(uint64_t value) {
  std::string digits = std::to_string(value);
  for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ",");
  return digits;
}

ModuleCheck CheckModule(std::span<const uint8_t> bytes, Playing playing) {
  return CheckModule(bytes, bytes.size(), playing);
}

ModuleCheck CheckModule(std::span<const uint8_t> head, uint64_t fileSize, Playing playing) {
  ModuleCheck check;
  // DOS keeps a file's size and position in 32 bits: a larger file would be
  // read as its size modulo 4 GiB.
  if (fileSize > 0xFFFFFFFFu) {
    check.refusal = Grouped(fileSize) + " bytes, more than the 4 GiB a DOS file can hold";
    return check;
  }
  // The verdict reads at most the 31-sample header; short files are padded
  // with nothing, since it looks only at what the size says is there.
  uint8_t header[kHeader31Bytes] = {};
  std::copy_n(head.begin(), std::min<size_t>(head.size(), kHeader31Bytes), header);
  Verdict verdict = JudgeModule(header, uint32_t(fileSize),
                                playing == Playing::kProTracker ? protracker::kAllSignatures : protracker::kShowSignatures);
  switch (verdict.kind) {
    case kVerdictEmpty: check.refusal = "empty file"; return check;
    case kVerdictHeaderCut:
    case kVerdictNoModule: check.refusal = Unknown(head, fileSize, verdict); return check;
    case kVerdictPatternsCut:
      check.refusal = Grouped(fileSize) + " bytes, the header and patterns need " + Grouped(verdict.needed);
      return check;
    case kVerdictPlays: break;
  }
  check.missingSampleBytes = verdict.missingSampleBytes;
  if (check.missingSampleBytes)
    check.warning = "the sample data is cut short: " + Grouped(check.missingSampleBytes) + " of " +
                    Grouped(verdict.sampleBytes) + " bytes are missing";
  check.layout = ReadLayout(head, verdict.signature, playing);
  return check;
}

}  // namespace module_info
