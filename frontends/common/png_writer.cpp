#include "frontends/common/png_writer.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontends/common/output_file.h"

namespace frontend {

std::string WritePng(const std::string& path, const RgbImage& image) {
  std::string why;
  int fd = OpenOutput(path, false, why);
  if (fd < 0) return "cannot write " + path + ": " + why;
  std::FILE* file = fdopen(fd, "wb");
  if (!file) {
    close(fd);
    return "cannot write " + path + ": " + std::strerror(errno);
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = PNG_FORMAT_RGB;
  bool written = png_image_write_to_stdio(&png, file, 0, image.rgb.data(), image.width * 3, nullptr);
  bool closed = std::fclose(file) == 0;
  if (!written) return "cannot write " + path + ": " + png.message;
  if (!closed) return "cannot write " + path + ": " + std::strerror(errno);
  return {};
}

}  // namespace frontend
