// libsndfile, for the formats written through it (FLAC): loaded when the
// first such file is opened rather than at every start, since the library
// and the codecs it links cost a short render a good part of its time. Its
// virtual I/O goes onto a BlockFile, so that a sound file opens as every
// other output does and its bytes go through the block buffer.
#pragma once
#include <sndfile.h>

#include <string>

#include "frontends/common/block_file.h"

namespace frontend {

struct SndfileFunctions {
  decltype(&sf_open_virtual) openVirtual;
  decltype(&sf_writef_short) writefShort;
  decltype(&sf_close) close;
  decltype(&sf_strerror) strerror;
};

// The library's functions, or nullptr with the reason in *error when it
// cannot be loaded.
const SndfileFunctions* Sndfile(std::string* error);

SF_VIRTUAL_IO BlockFileIo();

}  // namespace frontend
