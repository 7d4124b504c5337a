/*
 * Names the fixed inputs and turns the options into output paths, afresh on each call, so a
 * recordDir set later counts.
 */
#include "frontends/brontile/show_files.h"

std::vector<frontend::NamedFile> ShowInputs() {
  return {{"the show's module", "brontile.mod"}, {"the show's pictures", "brontile.dat"}};
}

std::string RecordPath(const ShowOptions& options, const std::string& name) {
  // An empty recordDir would give "/brontile.wav", in the root folder, so callers test it first.
  return options.recordDir + "/" + name;
}

std::vector<frontend::NamedFile> ShowOutputs(const ShowOptions& options) {
  std::vector<frontend::NamedFile> outputs;
  if (!options.tracePorts.empty()) outputs.push_back({"--trace-ports", options.tracePorts});
  if (!options.frameLog.empty()) outputs.push_back({"--frame-log", options.frameLog});
  // The video is listed even without ffmpeg, since RunHeadless opens its file before checking for
  // the encoder.
  if (!options.recordDir.empty())
    for (const char* name : {"brontile.wav", "events.tsv", "brontile.mp4"})
      outputs.push_back({"the recording's", RecordPath(options, name)});
  return outputs;
}
