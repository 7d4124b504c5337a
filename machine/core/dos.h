// MS-DOS as the program sees it: its program segment prefix and environment,
// memory blocks in paragraphs, file handles over host files, console output.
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
  static constexpr uint16_t kCodeParagraphs = 0x0400;   // the program's code and data
  static constexpr uint16_t kStackParagraphs = 0x0100;  // 4,096 bytes
  static constexpr uint16_t kHeapParagraphs = 0x0FFF;   // 65,520 bytes
  static constexpr uint16_t kConventionalTop = 0xA000;
  static constexpr unsigned kMaxHandles = 20;

  explicit Dos(Machine& machine) : machine_(machine) {}
  ~Dos();

  // Builds the environment block, the PSP, the program's block and the free
  // memory from the configuration.
  void Boot();

  uint16_t Psp() const { return psp_; }
  uint16_t CodeSegment() const { return uint16_t(psp_ + 0x10); }
  uint16_t HeapSegment() const { return heapSegment_; }
  uint32_t FreeParagraphs() const;

  platform::DosResult Open(const char* name, uint8_t access);
  platform::DosResult Read(uint16_t handle, platform::FarPtr buffer, uint16_t count);
  platform::DosResult ReadData(uint16_t handle, void* buffer, uint16_t count);
  platform::DosSeekResult Seek(uint16_t handle, uint8_t origin, int32_t offset);
  platform::DosResult Close(uint16_t handle);
  platform::DosResult Allocate(uint16_t paragraphs);
  platform::DosResult Release(uint16_t segment);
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
  uint16_t heapSegment_ = 0;
  std::vector<Block> blocks_;  // the free memory's blocks, in address order
  std::FILE* files_[kMaxHandles] = {};
  std::FILE* echo_ = stdout;
};

}  // namespace machine
