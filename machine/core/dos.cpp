/*
 * Answers the emulated DOS calls for memory, files and the console. Boot must run first: it lays
 * out the environment, the PSP with the program's block, and one free block behind them. From then
 * on Allocate, Release and Resize cut and join the entries of blocks_, which stay in address order
 * with one paragraph between neighbours for a control block. File calls map handles to host files
 * in files_, and results carry a DOS error code, zero for success.
 */
#include "machine/core/dos.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "machine/core/machine.h"

namespace machine {

Dos::~Dos() {
  for (std::FILE*& f : files_) {
    if (f) std::fclose(f);
    f = nullptr;
  }
}

void Dos::Boot() {
  RealModeMemory& mem = machine_.Memory();
  const MachineConfig& config = machine_.Config();

  // Environment: NAME=value strings, each zero-terminated, then an empty string.
  uint32_t limit = uint32_t(kEnvironmentMaxParagraphs) * 16 - 1;
  uint32_t at = 0;
  for (const std::string& s : config.environment) {
    // The limit keeps one byte back for the closing empty string. The first string that does not
    // fit ends the copy, so shorter ones after it are dropped as well.
    if (at + s.size() + 1 > limit) break;
    for (char c : s) mem.SetByte(kEnvironmentSegment, uint16_t(at++), uint8_t(c));
    mem.SetByte(kEnvironmentSegment, uint16_t(at++), 0);
  }
  mem.SetByte(kEnvironmentSegment, uint16_t(at++), 0);
  // Rounds up and adds a spare paragraph: 20 bytes give 35 / 16 = 2, plus 1, so 3.
  uint16_t envParagraphs = uint16_t((at + 15) / 16 + 1);

  psp_ = uint16_t(kEnvironmentSegment + envParagraphs + 1);
  mem.SetWord(psp_, 0x00, 0x20CD);  // INT 20h, as every PSP begins
  mem.SetWord(psp_, 0x02, kConventionalTop);
  mem.SetWord(psp_, 0x2C, kEnvironmentSegment);
  mem.SetByte(psp_, 0x80, 0);       // empty command tail
  mem.SetByte(psp_, 0x81, 0x0D);

  // The program's block, then the free memory behind its control block.
  uint16_t programEnd = uint16_t(psp_ + kProgramParagraphs);
  uint32_t available = kConventionalTop - (programEnd + 1u);
  uint32_t wanted = config.dosFreeBytes / 16;
  // The configuration can ask for less memory than there is, but gets no more than fits below the
  // top.
  uint16_t freeParagraphs = uint16_t(std::min(available, wanted));
  blocks_.clear();
  blocks_.push_back(Block{psp_, kProgramParagraphs, true});
  blocks_.push_back(Block{uint16_t(programEnd + 1), freeParagraphs, false});

  machine_.RegisterHandler([this] { machine_.Terminate(kBreakExitCode); }, kKernelSegment, 0);
  mem.SetWord(0, 4 * kBreakVector, 0);
  mem.SetWord(0, 4 * kBreakVector + 2, kKernelSegment);
}

// Control blocks are not counted, so the figure returns to its old value only because Release
// merges: of 100 free, allocating 10 leaves 89, and releasing them gives 89 + 10 + 1 = 100.
uint32_t Dos::FreeParagraphs() const {
  uint32_t n = 0;
  for (const Block& b : blocks_) if (!b.used) n += b.paragraphs;
  return n;
}

// Takes the first free block that is large enough. On failure the value is the size of the largest
// free block, so a request for FFFFh paragraphs serves to ask how much there is.
platform::DosResult Dos::Allocate(uint16_t paragraphs) {
  uint16_t largest = 0;
  for (size_t i = 0; i < blocks_.size(); ++i) {
    Block& b = blocks_[i];
    if (b.used) continue;
    largest = std::max(largest, b.paragraphs);
    if (b.paragraphs < paragraphs) continue;
    if (b.paragraphs > paragraphs) {
      // Split: the rest, behind its own control block, stays free.
      Block rest{uint16_t(b.segment + paragraphs + 1), uint16_t(b.paragraphs - paragraphs - 1), false};
      b.paragraphs = paragraphs;
      blocks_.insert(blocks_.begin() + long(i) + 1, rest);
    }
    // Goes through the index again because the insertion above may have moved the vector's storage
    // and left b dangling.
    blocks_[i].used = true;
    return {0, blocks_[i].segment};
  }
  return {platform::kDosInsufficientMemory, largest};
}

platform::DosResult Dos::Release(uint16_t segment) {
  for (size_t i = 0; i < blocks_.size(); ++i) {
    if (blocks_[i].segment != segment || !blocks_[i].used) continue;
    blocks_[i].used = false;
    // Merge with free neighbours; each merge takes back a control block.
    if (i + 1 < blocks_.size() && !blocks_[i + 1].used) {
      blocks_[i].paragraphs = uint16_t(blocks_[i].paragraphs + blocks_[i + 1].paragraphs + 1);
      blocks_.erase(blocks_.begin() + long(i) + 1);
    }
    if (i > 0 && !blocks_[i - 1].used) {
      blocks_[i - 1].paragraphs = uint16_t(blocks_[i - 1].paragraphs + blocks_[i].paragraphs + 1);
      blocks_.erase(blocks_.begin() + long(i));
    }
    return {0, 0};
  }
  return {platform::kDosInvalidBlock, 0};
}

// Grows or shrinks a block where it stands. With 20 paragraphs and 9 free behind, room is 20 + 9 +
// 1 = 30; resizing to 25 leaves a free block of 30 - 25 - 1 = 4.
platform::DosResult Dos::Resize(uint16_t segment, uint16_t paragraphs) {
  auto it = std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& b) { return b.used && b.segment == segment; });
  if (it == blocks_.end()) return {platform::kDosInvalidBlock, 0};
  const size_t i = size_t(it - blocks_.begin());
  // The free block behind, if any, joins in first; what is left over is cut
  // off behind a control block of its own.
  uint32_t room = blocks_[i].paragraphs;
  const bool freeBehind = i + 1 < blocks_.size() && !blocks_[i + 1].used;
  if (freeBehind) room += blocks_[i + 1].paragraphs + 1u;
  // Tested before the list is touched, so a refused request changes nothing and reports the
  // largest size possible.
  if (paragraphs > room) return {platform::kDosInsufficientMemory, uint16_t(room)};
  if (freeBehind) blocks_.erase(blocks_.begin() + long(i) + 1);
  blocks_[i].paragraphs = paragraphs;
  if (room > paragraphs) {
    Block rest{uint16_t(segment + paragraphs + 1), uint16_t(room - paragraphs - 1), false};
    blocks_.insert(blocks_.begin() + long(i) + 1, rest);
  }
  return {0, 0};
}

// A name with a leading slash or backslash is used as an absolute host path. Drive letters and
// letter case are passed on unchanged.
std::string Dos::HostPath(const char* name) const {
  std::string dosName(name);
  std::replace(dosName.begin(), dosName.end(), '\\', '/');
  if (!dosName.empty() && dosName[0] == '/') return dosName;
  return machine_.Config().currentDirectory + "/" + dosName;
}

uint16_t Dos::DosError(int hostErrno, const std::string& path) {
  switch (hostErrno) {
    // The host reports a missing file and a missing folder alike, while DOS has a code for each,
    // so the parent folder is looked up.
    case ENOENT: {
      std::string dir = path.substr(0, path.find_last_of('/'));
      struct stat st;
      if (path.find('/') != std::string::npos && (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
        return platform::kDosPathNotFound;
      return platform::kDosFileNotFound;
    }
    case ENOTDIR: return platform::kDosPathNotFound;
    case EMFILE:
    case ENFILE: return platform::kDosTooManyOpenFiles;
    default: return platform::kDosAccessDenied;
  }
}

platform::DosResult Dos::Open(const char* name, uint8_t access) {
  unsigned handle = 5;  // 0..4 are the standard devices
  while (handle < kMaxHandles && files_[handle]) ++handle;
  if (handle >= kMaxHandles) return {platform::kDosTooManyOpenFiles, 0};
  if ((access & 7) > 2) return {12, 0};  // invalid access code
  std::string path = HostPath(name);
  struct stat st;
  // Checked beforehand because the host can open a folder for reading without an error.
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {platform::kDosAccessDenied, 0};
  // Both write modes use r+b, which neither creates a missing file nor empties an existing one.
  const char* mode = (access & 7) == platform::kDosReadOnly ? "rb" : "r+b";
  std::FILE* f = std::fopen(path.c_str(), mode);
  if (!f) return {DosError(errno, path), 0};
  files_[handle] = f;
  return {0, uint16_t(handle)};
}

platform::DosResult Dos::Read(uint16_t handle, platform::FarPtr buffer, uint16_t count) {
  if (handle >= kMaxHandles || !files_[handle]) return {platform::kDosInvalidHandle, 0};
  std::vector<uint8_t> bytes(count);
  size_t got = std::fread(bytes.data(), 1, count, files_[handle]);
  // Clears the end-of-file mark so that a later read tries the file again. Reaching the end is no
  // error: the count is just smaller, down to zero.
  std::clearerr(files_[handle]);
  // The transfer wraps inside the buffer's segment, as a 16-bit offset does,
  // and the address space at 1 MiB: copied in the pieces between the wraps.
  RealModeMemory& mem = machine_.Memory();
  for (size_t done = 0; done < got;) {
    const uint16_t offset = uint16_t(buffer.offset + done);
    const uint32_t linear = RealModeMemory::Linear(buffer.segment, offset);
    // With offset FFF0h and 32 bytes read, the first piece is 16 bytes and the rest goes to offset
    // 0 of the same segment.
    const size_t piece = std::min({got - done, size_t(0x10000 - offset), size_t(kRealModeBytes - linear)});
    std::memcpy(mem.data() + linear, bytes.data() + done, piece);
    done += piece;
  }
  return {0, uint16_t(got)};
}

platform::DosResult Dos::ReadData(uint16_t handle, void* buffer, uint16_t count) {
  if (handle >= kMaxHandles || !files_[handle]) return {platform::kDosInvalidHandle, 0};
  size_t got = std::fread(buffer, 1, count, files_[handle]);
  std::clearerr(files_[handle]);
  return {0, uint16_t(got)};
}

platform::DosSeekResult Dos::Seek(uint16_t handle, uint8_t origin, int32_t offset) {
  if (handle >= kMaxHandles || !files_[handle]) return {platform::kDosInvalidHandle, 0};
  if (origin > 2) return {1, 0};  // invalid function
  std::FILE* f = files_[handle];
  long base = 0;
  if (origin == platform::kDosFromCurrent) base = std::ftell(f);
  if (origin == platform::kDosFromEnd) {
    std::fseek(f, 0, SEEK_END);
    base = std::ftell(f);
  }
  int64_t target = int64_t(base) + offset;
  // A target before the start is refused; one past the end is allowed.
  if (target < 0) return {0x19, 0};  // seek error
  if (std::fseek(f, long(uint32_t(target)), SEEK_SET) != 0) return {0x19, 0};
  return {0, uint32_t(target)};
}

platform::DosResult Dos::Close(uint16_t handle) {
  if (handle >= kMaxHandles || !files_[handle]) return {platform::kDosInvalidHandle, 0};
  std::fclose(files_[handle]);
  files_[handle] = nullptr;
  return {0, 0};
}

int Dos::OpenFileCount() const {
  int n = 0;
  for (std::FILE* f : files_) n += f != nullptr;
  return n;
}

// The screen gets the text as it is, while the echo leaves out carriage returns, so CR LF becomes
// a plain line end on the host.
void Dos::WriteConsole(const char* text) {
  for (const char* p = text; *p; ++p) machine_.BiosServices().Teletype(uint8_t(*p));
  if (echo_) {
    for (const char* p = text; *p; ++p)
      if (*p != '\r') std::fputc(*p, echo_);
  }
}

void Dos::FlushConsole() {
  if (echo_) std::fflush(echo_);
}

}  // namespace machine
