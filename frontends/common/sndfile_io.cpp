/*
 * Loads libsndfile at run time and lets it work on a BlockFile in place of a path. Sndfile()
 * resolves the library's functions into one static table that callers share, and BlockFileIo()
 * supplies the callbacks to hand to openVirtual. The user pointer given along with them must be
 * the BlockFile itself, since each callback casts it back.
 */
#include "frontends/common/sndfile_io.h"

#include <dlfcn.h>

namespace frontend {

namespace {

// The library by its run-time name, the one a program linked with it loads.
constexpr const char* kSndfileLibrary = "libsndfile.so.1";

template <typename F>
bool Find(void* library, const char* name, F& function) {
  function = reinterpret_cast<F>(dlsym(library, name));
  return function != nullptr;
}

BlockFile& FileOf(void* user) { return *static_cast<BlockFile*>(user); }

}  // namespace

// Loaded once; stays loaded, as a linked library would.
const SndfileFunctions* Sndfile(std::string* error) {
  // Declared before the loader below, which fills it in. The loader runs on the first call, so a
  // failure is remembered and later calls report the same text without trying again.
  static std::string failure;
  static const SndfileFunctions* loaded = []() -> const SndfileFunctions* {
    void* library = dlopen(kSndfileLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* why = dlerror();
      failure = std::string("cannot load libsndfile: ") + (why ? why : kSndfileLibrary);
      return nullptr;
    }
    static SndfileFunctions f;
    // The table is handed out only when complete: a single missing symbol gives nullptr, so
    // callers need not test its members.
    if (!Find(library, "sf_open_virtual", f.openVirtual) || !Find(library, "sf_writef_short", f.writefShort) ||
        !Find(library, "sf_close", f.close) || !Find(library, "sf_strerror", f.strerror)) {
      failure = std::string(kSndfileLibrary) + " lacks the functions of libsndfile 1";
      return nullptr;
    }
    return &f;
  }();
  if (!loaded && error) *error = failure;
  return loaded;
}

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
