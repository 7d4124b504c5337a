// Signal building blocks for the instruments. Everything here uses only the
// basic IEEE operations (add, multiply, divide, square root, floor), so a
// sample comes out bit for bit the same on every machine; the library's sine
// and exponential are not used, since their last bits may differ.
#pragma once
#include <cstdint>
#include <vector>

namespace modgen {

constexpr double kPi = 3.14159265358979323846;
constexpr double kLn2 = 0.69314718055994530942;

double Sin(double x);
double Exp(double x);
// 2 to the power semitones / 12.
double SemitoneRatio(double semitones);
// Ideal equal-tempered frequency of a MIDI note (69 = 440 Hz).
double MidiFrequency(int midi);

// A reproducible white-noise source, uniform in [-1, 1).
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed ? seed : 1) {}
  double Next();

 private:
  uint32_t state_;
};

// One-pole low-pass filter with a cut-off given as a fraction of the rate.
class LowPass {
 public:
  explicit LowPass(double cutoffPerSample);
  double Process(double x) {
    y_ += a_ * (x - y_);
    return y_;
  }

 private:
  double a_;
  double y_ = 0;
};

// One-pole high-pass filter (the input minus its low-passed part).
class HighPass {
 public:
  explicit HighPass(double cutoffPerSample) : low_(cutoffPerSample) {}
  double Process(double x) { return x - low_.Process(x); }

 private:
  LowPass low_;
};

// A loop of a whole number of cycles: `length` samples (even) hold `cycles`
// periods of the tone, so the tone repeats seamlessly at the loop point.
struct Loop {
  int length;
  int cycles;
  double CyclesPerSample() const { return double(cycles) / length; }
};
// The loop close to `wantedLength` samples whose pitch is nearest to
// `cyclesPerSample`.
Loop ChooseLoop(double cyclesPerSample, int wantedLength);

// Soft saturation: the signal scaled to a peak of 1, driven by `drive` into
// a smooth limit (a rational fit of tanh) and scaled back to a peak of 1.
// It lowers the crest factor, so a sample gives more loudness per peak.
void Saturate(std::vector<double>& signal, double drive);

// Takes the offset from zero out of a tone of `period` samples: before
// `loopStart` the mean over one period about each sample, from there on the
// loop's mean. Saturation shifts an uneven wave off zero, and a note that
// sits off zero puts a constant offset into the mix for as long as it sounds.
void CentreTone(std::vector<double>& signal, int loopStart, double period);

// Scales a signal so that its largest magnitude becomes `peak` (at most 127)
// and rounds it to signed bytes.
std::vector<int8_t> Quantise(const std::vector<double>& signal, double peak);

}  // namespace modgen
