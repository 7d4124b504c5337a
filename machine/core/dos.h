// MS-DOS as the program sees it: its program segment prefix and environment,
// memory blocks in paragraphs, file handles over host files, console output
// and its own Ctrl-C handler on vector 23h, which ends the program. The
// program's files and blocks stay as it left them when it ends, for the
// host to look at.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos.h"

namespace machine {

class Machine;

class Dos {
 public:
  // Where things sit in conventional memory.
  static constexpr uint16_t kEnvironmentSegment = 0x0070;
  static constexpr uint16_t kEnvironmentMaxParagraphs = 0x0800;  // 32 KB
  // The program's block as loaded: its PSP, code, data and stack in one
  // 64 KB segment, as a .COM program runs.
  static constexpr uint16_t kProgramParagraphs = 0x1000;
  static constexpr uint16_t kConventionalTop = 0xA000;
  // DOS's own code: its Ctrl-C handler.
  static constexpr uint16_t kKernelSegment = 0x0060;
  static constexpr uint8_t kBreakVector = 0x23;
  static constexpr uint8_t kBreakExitCode = 255;
  static constexpr unsigned kMaxHandles = 20;

  explicit Dos(Machine& machine) : machine_(machine) {}
  ~Dos();

  // Builds the environment block, the PSP, the program's block and the free
  // memory from the configuration, and puts DOS's Ctrl-C handler on its vector.
  void Boot();

  uint16_t Psp() const { return psp_; }
  uint16_t CodeSegment() const { return psp_; }
  uint32_t FreeParagraphs() const;

  platform::DosResult Open(const char* name, uint8_t access);
  platform::DosResult Read(uint16_t handle, platform::FarPtr buffer, uint16_t count);
  platform::DosResult ReadData(uint16_t handle, void* buffer, uint16_t count);
  platform::DosSeekResult Seek(uint16_t handle, uint8_t origin, int32_t offset);
  platform::DosResult Close(uint16_t handle);
  platform::DosResult Allocate(uint16_t paragraphs);
  platform::DosResult Release(uint16_t segment);
  platform::DosResult Resize(uint16_t segment, uint16_t paragraphs);
  void WriteConsole(const char* text);

  // Where console output goes on the host besides the text screen (stdout by default).
  void SetConsoleEcho(std::FILE* out) { echo_ = out; }
  void FlushConsole();
  int OpenFileCount() const;

 private:
  struct Block {
    uint16_t segment;     // first paragraph of the block (its MCB is the one before)
    uint16_t paragraphs;
    bool used;
  };
  std::string HostPath(const char* name) const;
  static uint16_t DosError(int hostErrno, const std::string& path);

  Machine& machine_;
  uint16_t psp_ = 0;
  std::vector<Block> blocks_;  // the program's block, then the free memory's, in address order
  std::FILE* files_[kMaxHandles] = {};
  std::FILE* echo_ = stdout;
};

}  // namespace machine
