/*
 * Provides the arithmetic that turns a computed waveform into a signed-byte sample. Exp underlies
 * the pitch ratios and the filter coefficient. Noise and the filters carry state from one call to
 * the next, so they must be called in sample order. The later functions work on a whole signal:
 * saturating can move a wave off zero, so centring belongs after it, and quantising comes last.
 */
#include "tools/modgen/dsp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace modgen {

double Sin(double x) {
  // Reduce to [-pi, pi], then to [-pi/2, pi/2] by symmetry.
  x -= 2 * kPi * std::floor((x + kPi) / (2 * kPi));
  if (x > kPi / 2) x = kPi - x;
  if (x < -kPi / 2) x = -kPi - x;
  const double x2 = x * x;
  // Taylor series to x^17: below 1e-15 of error on this interval.
  double term = x, sum = x;
  for (int k = 1; k <= 8; ++k) {
    term *= -x2 / double((2 * k) * (2 * k + 1));
    sum += term;
  }
  return sum;
}

double Exp(double x) {
  if (x < -700) return 0;
  if (x > 700) throw std::range_error("Exp: argument too large");
  // Splits x into k doublings and a small rest for the series: x = 1 gives k = 1 and r = 0.307,
  // and 2 * 1.359 = 2.718.
  const double k = std::floor(x / kLn2 + 0.5);
  const double r = x - k * kLn2;  // |r| <= ln2 / 2
  double term = 1, sum = 1;
  for (int n = 1; n <= 20; ++n) {
    term *= r / n;
    sum += term;
  }
  return std::ldexp(sum, int(k));
}

double SemitoneRatio(double semitones) { return Exp(semitones * kLn2 / 12); }

double MidiFrequency(int midi) { return 440.0 * SemitoneRatio(midi - 69); }

// These xorshift steps never turn a nonzero state into zero, and the constructor rules out zero,
// so the generator cannot stick there.
double Noise::Next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return double(state_) / 2147483648.0 - 1.0;
}

LowPass::LowPass(double cutoffPerSample) {
  // The usual one-pole coefficient 1 - e^(-2 pi fc).
  a_ = 1 - Exp(-2 * kPi * cutoffPerSample);
}

// Tries the even lengths within about a quarter of the wanted one. For 0.01 cycles per sample and
// 1024 wanted it searches 768 to 1280 and returns 800 samples with 8 cycles; the strict comparison
// keeps the shortest of equal fits.
Loop ChooseLoop(double cyclesPerSample, int wantedLength) {
  const double samplesPerCycle = 1 / cyclesPerSample;
  Loop best{0, 0};
  double bestError = 1e9;
  for (int length = wantedLength * 3 / 4 & ~1; length <= wantedLength * 5 / 4; length += 2) {
    const int cycles = int(std::floor(length * cyclesPerSample + 0.5));
    if (cycles < 1) continue;
    const double error = std::fabs(double(length) / cycles - samplesPerCycle) / samplesPerCycle;
    if (error < bestError) {
      bestError = error;
      best = {length, cycles};
    }
  }
  if (best.length == 0) throw std::invalid_argument("ChooseLoop: no loop fits");
  return best;
}

void Saturate(std::vector<double>& signal, double drive) {
  double largest = 0;
  for (double v : signal) largest = std::fmax(largest, std::fabs(v));
  if (largest == 0) return;
  const auto shape = [](double x) {
    // The fraction below reaches exactly 1 at x = 3 (3 * 36 / 108) and would climb past it beyond,
    // hence the clamp.
    x = std::fmax(-3, std::fmin(3, x));
    return x * (27 + x * x) / (27 + 9 * x * x);
  };
  const double norm = shape(drive);
  for (double& v : signal) v = shape(drive * v / largest) / norm;
}

void CentreTone(std::vector<double>& signal, int loopStart, double period) {
  const size_t start = size_t(loopStart);
  if (start >= signal.size()) throw std::invalid_argument("loop starts past the signal");
  double sum = 0;
  for (size_t i = start; i < signal.size(); ++i) sum += signal[i];
  const double loopMean = sum / double(signal.size() - start);
  // Running sums over a window of one period; outside the sample is silence.
  const long half = long(period / 2 + 0.5), n = long(signal.size());
  std::vector<double> prefix(signal.size() + 1, 0.0);
  for (size_t i = 0; i < signal.size(); ++i) prefix[i + 1] = prefix[i] + signal[i];
  std::vector<double> offset(start);
  for (long i = 0; i < long(start); ++i) {
    const long from = std::max(0L, i - half), to = std::min(n, i + half + 1);
    offset[size_t(i)] = (prefix[size_t(to)] - prefix[size_t(from)]) / double(2 * half + 1);
  }
  for (size_t i = 0; i < signal.size(); ++i) signal[i] -= i < start ? offset[i] : loopMean;
}

std::vector<int8_t> Quantise(const std::vector<double>& signal, double peak) {
  double largest = 0;
  for (double v : signal) largest = std::fmax(largest, std::fabs(v));
  const double scale = largest > 0 ? peak / largest : 0;
  std::vector<int8_t> out(signal.size());
  for (size_t i = 0; i < signal.size(); ++i) {
    // Halves round upwards: with a scale of 63.5, a value of 1 becomes 64 and -1 becomes -63.
    const double v = std::floor(signal[i] * scale + 0.5);
    out[i] = int8_t(v > 127 ? 127 : v < -127 ? -127 : v);
  }
  return out;
}

}  // namespace modgen
