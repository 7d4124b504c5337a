// libopenmpt's reading of a module, as modplay --rows prints its own: each
// row start as "ms order row" (ms from the song's start), then "end ms",
// rendered at 44,100 Hz in its ProTracker mode (libopenmpt picks it for
// M.K. modules), one tick's worth of frames at a time.
#include <libopenmpt/libopenmpt.hpp>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: openmpt_rows FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  try {
    openmpt::module module(bytes);
    module.ctl_set_text("play.at_end", "stop");
    constexpr int kRate = 44100;
    std::vector<float> buffer(2 * 64);
    long frames = 0;
    int lastOrder = -1, lastRow = -1;
    for (;;) {
      int order = module.get_current_order(), row = module.get_current_row();
      if (order != lastOrder || row != lastRow) {
        std::printf("%ld %d %d\n", std::lround(frames * 1000.0 / kRate), order, row);
        lastOrder = order;
        lastRow = row;
      }
      size_t n = module.read_interleaved_stereo(kRate, 64, buffer.data());
      if (n == 0) break;
      frames += long(n);
    }
    std::printf("end %ld\n", std::lround(frames * 1000.0 / kRate));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "openmpt_rows: %s\n", e.what());
    return 1;
  }
  return 0;
}
