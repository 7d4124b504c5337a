#include "machine/gf1/gain_tables.h"

#include <array>

namespace machine::gf1 {

namespace {

// Worked out by the compiler, so that no run spends its start on them. Each
// value lies at least 1e-6 from a rounding boundary, far more than the error
// of these few multiplications and of Newton's square root.
constexpr double Power(double base, int n) {
  double result = 1.0;
  for (double square = base; n > 0; n >>= 1, square *= square)
    if (n & 1) result *= square;
  return result;
}

constexpr double SquareRoot(double x) {
  if (x == 0) return 0;
  double root = x < 1 ? 1.0 : x;
  for (int i = 0; i < 64; ++i) root = (root + x / root) / 2;
  return root;
}

constexpr uint16_t Rounded(double x) { return uint16_t(x + 0.5); }

struct Tables {
  std::array<uint16_t, 4096> volume{};
  std::array<uint16_t, 16> panLeft{};
  std::array<uint16_t, 16> panRight{};
};

constexpr Tables MakeTables() {
  Tables t;
  // Each step of the 12-bit volume is a factor of 1.002709201; volume 0 is silent.
  for (int i = 1; i < 4096; ++i) t.volume[i] = Rounded(65535.0 / Power(1.002709201, 4095 - i));
  for (int p = 0; p < 16; ++p) {
    t.panLeft[p] = Rounded(65535.0 * SquareRoot((15 - p) / 15.0));
    t.panRight[p] = Rounded(65535.0 * SquareRoot(p / 15.0));
  }
  return t;
}

constexpr Tables kTables = MakeTables();

}  // namespace

uint16_t VolumeGain(uint16_t volume12) { return kTables.volume[volume12 & 0xFFF]; }
const uint16_t* VolumeGainTable() { return kTables.volume.data(); }
uint16_t PanGainLeft(uint8_t pan) { return kTables.panLeft[pan & 15]; }
uint16_t PanGainRight(uint8_t pan) { return kTables.panRight[pan & 15]; }

}  // namespace machine::gf1
