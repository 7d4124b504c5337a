/*
 * Saves one frame as a PNG in the current folder, named after its retrace count. Success returns
 * the path and leaves the error empty; failure returns an empty path with the reason in the error.
 */
#include "frontends/brontile/frame_shot.h"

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
  // A 64-bit count has at most 20 digits, so the stem needs no more than 30 bytes.
  char stem[40];
  std::snprintf(stem, sizeof stem, "brontile-%06llu", static_cast<unsigned long long>(retrace));
  frontend::OutputFile out;
  error = out.CreateNumbered((folder / stem).string(), ".png", kLastShotNumber);
  if (!error.empty()) return {};
  error = frontend::WritePng(out, {frame.width, frame.height, frame.rgb});
  // Closed even after a failed write, whose error then takes precedence.
  int closed = out.Close();
  if (error.empty() && closed != 0) error = "cannot write " + out.Name() + ": " + std::strerror(closed);
  if (error.empty()) return out.Path();
  // Nothing but a whole picture is left under its name.
  out.RemoveIfCreated();
  return {};
}
