// Where the build put the generated data files and their generators.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace datacheck {

std::vector<uint8_t> ReadFile(const std::string& path);

inline const std::string kModuleFile = BRONTILE_MODULE_FILE;
inline const std::string kPictureFile = BRONTILE_PICTURE_FILE;
inline const std::string kModgen = BRONTILE_MODGEN;
inline const std::string kPicgen = BRONTILE_PICGEN;
#ifdef BRONTILE_MODPLAY
inline const std::string kModplay = BRONTILE_MODPLAY;
#endif

}  // namespace datacheck
