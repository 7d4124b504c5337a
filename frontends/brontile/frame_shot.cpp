#include "frontends/brontile/frame_shot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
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
  // Never over another file, nor through a link left there: each name is
  // made anew or passed over.
  frontend::OutputFile out;
  std::string why;
  for (int n = 1; n <= kLastShotNumber; ++n) {
    std::string name = std::string(stem) + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
    why = out.Create((folder / name).string());
    if (why != std::strerror(EEXIST)) break;
  }
  if (why == std::strerror(EEXIST)) {
    error = std::string(stem) + ".png and -2 to -" + std::to_string(kLastShotNumber) + " are all taken in " +
            folder.string();
    return {};
  }
  if (!why.empty()) {
    error = "cannot write " + out.Name() + ": " + why;
    return {};
  }
  error = frontend::WritePng(out, {frame.width, frame.height, frame.rgb});
  int closed = out.Close();
  if (error.empty() && closed != 0) error = "cannot write " + out.Name() + ": " + std::strerror(closed);
  if (error.empty()) return out.Path();
  // Nothing but a whole picture is left under its name.
  out.RemoveIfCreated();
  return {};
}
