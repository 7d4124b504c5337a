// One channel of a module as libopenmpt plays it, the others muted through
// its interactive interface: 44,100 Hz mono float frames to standard output,
// linear interpolation (as the GF1 card's), to the song's end.
// Usage: openmpt_solo MODULE CHANNEL (0-based)
#include <libopenmpt/libopenmpt.hpp>
#include <libopenmpt/libopenmpt_ext.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  openmpt::module_ext module(bytes);
  module.ctl_set_text("play.at_end", "stop");
  module.set_render_param(openmpt::module::RENDER_INTERPOLATIONFILTER_LENGTH, 2);
  auto* interactive = static_cast<openmpt::ext::interactive*>(module.get_interface(openmpt::ext::interactive_id));
  const int solo = std::atoi(argv[2]);
  for (int c = 0; c < module.get_num_channels(); ++c) interactive->set_channel_mute_status(c, c != solo);
  std::vector<float> buffer(4096);
  for (size_t n; (n = module.read(44100, buffer.size(), buffer.data())) > 0;) std::fwrite(buffer.data(), sizeof(float), n, stdout);
  return 0;
}
