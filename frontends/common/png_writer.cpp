/*
 * Encodes a picture in memory with libpng and passes the bytes to an OutputFile. PutPng gives only
 * the bare reason of a failure, and its two callers put the name of the output before it.
 */
#include "frontends/common/png_writer.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace frontend {

namespace {

// The picture's bytes written to out; why not, or empty.
std::string PutPng(OutputFile& out, const RgbImage& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = png_uint_32(image.width);
  png.height = png_uint_32(image.height);
  png.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  std::vector<uint8_t> bytes;
  // Without a buffer libpng only reports the size needed; the second call encodes and sets size to
  // the bytes written.
  bool made = png_image_write_to_memory(&png, nullptr, &size, 0, image.rgb.data(), image.width * 3, nullptr);
  if (made) {
    bytes.resize(size);
    made = png_image_write_to_memory(&png, bytes.data(), &size, 0, image.rgb.data(), image.width * 3, nullptr);
  }
  if (!made) return png.message;
  int error = out.Append(bytes.data(), size);
  return error != 0 ? std::strerror(error) : "";
}

}  // namespace

std::string WritePng(OutputFile& out, const RgbImage& image) {
  std::string why = PutPng(out, image);
  return why.empty() ? why : "cannot write " + out.Name() + ": " + why;
}

std::string WritePngFile(const std::string& path, const RgbImage& image) {
  struct stat st;
  // lstat does not follow a link, so a link counts as not replaceable and is written through
  // instead of being renamed over.
  bool replaceable = lstat(path.c_str(), &st) != 0 ? errno == ENOENT : S_ISREG(st.st_mode);
  OutputFile out;
  size_t slash = path.rfind('/');
  // Keeps the slash: "a/b.png" gives "a/". The temporary file must share the folder because rename
  // cannot cross file systems.
  std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string why = replaceable ? out.CreateTemporary(folder + ".brontile-picture-", ".png") : out.Open(path);
  if (why.empty()) why = PutPng(out, image);
  if (why.empty() && replaceable && std::rename(out.Path().c_str(), path.c_str()) != 0) why = std::strerror(errno);
  if (why.empty()) {
    int error = out.Close();
    if (error != 0) why = std::strerror(error);
  }
  if (why.empty()) return why;
  out.RemoveIfCreated();
  return "cannot write " + path + ": " + why;
}

}  // namespace frontend
