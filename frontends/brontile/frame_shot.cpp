#include "frontends/brontile/frame_shot.h"

#include <cstdio>
#include <filesystem>

#include "frontends/common/png_writer.h"

std::string SaveFrameShot(const machine::Frame& frame, uint64_t retrace, std::string& error) {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::current_path(ec);
  if (ec) {
    error = "cannot find the current folder: " + ec.message();
    return {};
  }
  char stem[40];
  std::snprintf(stem, sizeof stem, "brontile-%06llu", static_cast<unsigned long long>(retrace));
  std::filesystem::path path = folder / (std::string(stem) + ".png");
  // Never over another file (nor through a link left there).
  auto taken = [&] {
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
  };
  for (int n = 2; taken() && !ec && n < 1000; ++n)
    path = folder / (std::string(stem) + "-" + std::to_string(n) + ".png");
  error = frontend::WritePng(path.string(), {frame.width, frame.height, frame.rgb});
  return error.empty() ? path.string() : std::string();
}
