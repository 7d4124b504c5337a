// libsndfile's virtual I/O onto a BlockFile, so that a sound file opens as
// every other output does and its bytes go through the block buffer.
#pragma once
#include <sndfile.h>

#include "frontends/common/block_file.h"

namespace frontend {

SF_VIRTUAL_IO BlockFileIo();

}  // namespace frontend
