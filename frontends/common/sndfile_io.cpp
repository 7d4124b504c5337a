#include "frontends/common/sndfile_io.h"

namespace frontend {

namespace {

BlockFile& FileOf(void* user) { return *static_cast<BlockFile*>(user); }

}  // namespace

SF_VIRTUAL_IO BlockFileIo() {
  SF_VIRTUAL_IO io{};
  io.get_filelen = [](void* user) -> sf_count_t { return FileOf(user).Length(); };
  io.seek = [](sf_count_t offset, int whence, void* user) -> sf_count_t { return FileOf(user).Seek(offset, whence); };
  io.read = [](void* data, sf_count_t bytes, void* user) -> sf_count_t { return FileOf(user).Read(data, bytes); };
  io.write = [](const void* data, sf_count_t bytes, void* user) -> sf_count_t {
    return FileOf(user).Write(data, bytes);
  };
  io.tell = [](void* user) -> sf_count_t { return FileOf(user).Tell(); };
  return io;
}

}  // namespace frontend
