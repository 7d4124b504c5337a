#include "tools/modgen/instruments.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/modgen/dsp.h"
#include "tools/modgen/tuning.h"

namespace modgen {
namespace {

constexpr double kTwoPi = 2 * kPi;
constexpr double kPeak = 124;  // a little below full scale

int Samples(double seconds, double rate) { return int(seconds * rate) & ~1; }

// Shapes the last `seconds` of a one-shot sound down to exact silence, so a
// voice that stops at the end keeps sounding nothing.
void FadeTail(std::vector<double>& signal, double seconds, double rate) {
  const int n = std::min<int>(int(signal.size()), int(seconds * rate));
  for (int i = 0; i < n; ++i) signal[signal.size() - 1 - i] *= double(i) / n;
}

double Attack(double t, double seconds) { return t < seconds ? t / seconds : 1; }

// Cycles per sample of the fundamental that puts the instrument in tune, on
// average, over the notes it plays (the card's rates are not exactly equal
// tempered).
double Tuning(Instrument instrument, const NoteUsage& usage) {
  std::vector<int> notes;
  if (auto it = usage.find(instrument); it != usage.end()) notes = it->second;
  if (notes.empty()) notes.push_back(12);
  double sum = 0;
  for (int n : notes) sum += MidiFrequency(BaseMidi(instrument) + n) / CardRate(n);
  return sum / notes.size();
}

// Additive tone of harmonics k = 1.. below the sample's Nyquist limit, with
// amplitudes from `harmonic(k, t)`, phase-continuous at cyclesPerSample.
template <typename Harmonic>
double Partials(double phase, double cyclesPerSample, double t, Harmonic harmonic) {
  double sum = 0;
  for (int k = 1; k * cyclesPerSample < 0.45; ++k) sum += harmonic(k, t) * Sin(kTwoPi * k * phase);
  return sum;
}

// A two-pole low-pass response with a resonant bump at the cut-off, for a
// harmonic at `hertz` under a cut-off at `cutoff`.
double Filter(double hertz, double cutoff, double resonance) {
  const double x = hertz / cutoff;
  const double lowPass = 1 / std::sqrt(1 + x * x * x * x);
  const double d = (hertz - cutoff) / (0.2 * cutoff);
  return lowPass * (1 + resonance / (1 + d * d));
}

Sample Kick(double rate) {
  std::vector<double> s(Samples(0.30, rate));
  Noise noise(0x4b1c);
  LowPass clickTone(3000 / rate);
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = i / rate;
    phase += (45 + 120 * Exp(-t / 0.03)) / rate;
    const double body = Sin(kTwoPi * phase) * Exp(-t / 0.16) * Attack(t, 0.0015);
    const double click = clickTone.Process(noise.Next()) * Exp(-t / 0.004) * 0.6;
    const double x = 1.3 * (body + click);
    s[i] = x / (1 + 0.3 * std::fabs(x));  // a gentle saturation for weight
  }
  FadeTail(s, 0.01, rate);
  return {"kick", Quantise(s, kPeak), 0, 0, DefaultVolume(kKick)};
}

Sample Snare(double rate) {
  std::vector<double> s(Samples(0.26, rate));
  Noise noise(0x5a4e);
  HighPass low(900 / rate);
  LowPass high(7000 / rate);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = i / rate;
    const double tone = (Sin(kTwoPi * 185 * t) + 0.6 * Sin(kTwoPi * 330 * t)) * Exp(-t / 0.045) * 0.55;
    const double rattle = high.Process(low.Process(noise.Next())) * Exp(-t / 0.075) * 1.6;
    s[i] = (tone + rattle) * Attack(t, 0.0005);
  }
  FadeTail(s, 0.01, rate);
  return {"snare", Quantise(s, kPeak), 0, 0, DefaultVolume(kSnare)};
}

// Cymbal source: a cluster of inharmonic square waves under noise.
std::vector<double> Metal(int length, double rate, uint32_t seed, const double (&hertz)[6],
                          double highPass, double decay, double attack) {
  std::vector<double> s(length);
  Noise noise(seed);
  HighPass first(highPass / rate), second(highPass / rate);
  double phases[6] = {};
  for (int i = 0; i < length; ++i) {
    const double t = i / rate;
    double squares = 0;
    for (int k = 0; k < 6; ++k) {
      phases[k] += hertz[k] / rate;
      squares += phases[k] - std::floor(phases[k]) < 0.5 ? 1 : -1;
    }
    const double raw = squares / 6 * 0.7 + noise.Next() * 0.8;
    s[i] = second.Process(first.Process(raw)) * Exp(-t / decay) * Attack(t, attack);
  }
  return s;
}

constexpr double kHatTones[6] = {317, 465, 537, 634, 753, 1006};
constexpr double kCrashTones[6] = {241, 389, 422, 563, 701, 877};

Sample ClosedHat(double rate) {
  auto s = Metal(Samples(0.08, rate), rate, 0x4a7c, kHatTones, 6500, 0.02, 0.0003);
  FadeTail(s, 0.005, rate);
  return {"closed hat", Quantise(s, kPeak), 0, 0, DefaultVolume(kClosedHat)};
}

Sample OpenHat(double rate) {
  auto s = Metal(Samples(0.36, rate), rate, 0x09e7, kHatTones, 6000, 0.15, 0.0005);
  FadeTail(s, 0.03, rate);
  return {"open hat", Quantise(s, kPeak), 0, 0, DefaultVolume(kOpenHat)};
}

Sample Crash(double rate) {
  auto s = Metal(Samples(1.10, rate), rate, 0xc4a5, kCrashTones, 2500, 0.35, 0.002);
  FadeTail(s, 0.08, rate);
  return {"crash", Quantise(s, kPeak), 0, 0, DefaultVolume(kCrash)};
}

// Band-limited noise that loops seamlessly: the filters run round the loop
// twice and the second pass is kept, so the end leads into the start.
Sample NoiseSweep(double rate) {
  const int length = 4096;
  std::vector<double> white(length), s(length);
  Noise noise(0x7e1f);
  for (double& v : white) v = noise.Next();
  HighPass low(200 / rate);
  LowPass high(5000 / rate);
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < length; ++i) s[i] = high.Process(low.Process(white[i]));
  return {"noise sweep", Quantise(s, kPeak), 0, length, DefaultVolume(kNoise)};
}

// A filtered sawtooth with a short filter sweep, looped once it settles.
Sample Bass(double cyclesPerSample, double rate) {
  const Loop loop = ChooseLoop(cyclesPerSample, 1024);
  const double c = loop.CyclesPerSample();
  const double f0 = c * rate;  // fundamental in Hz at the reference rate
  const int attack = Samples(0.16, rate);
  const double settle = attack / rate;
  std::vector<double> s(attack + loop.length);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = std::min(i / rate, settle);
    const double cutoff = 480 + 1900 * Exp(-t / 0.045);
    const double level = (0.8 + 0.2 * Exp(-t / 0.06)) * Attack(i / rate, 0.004);
    const double phase = i * c;
    s[i] = level * Partials(phase - std::floor(phase), c, t, [&](int k, double) {
             return Filter(k * f0, cutoff, 0.8) / k;
           });
  }
  return {"bass", Quantise(s, kPeak), attack, loop.length, DefaultVolume(kBass)};
}

// Two sawtooths a few cents apart (one cycle apart over the loop) with a
// brightness that settles after the attack.
Sample Lead(double cyclesPerSample, double rate) {
  const Loop loop = ChooseLoop(cyclesPerSample, 4096);
  const double c1 = loop.CyclesPerSample();
  const double c2 = double(loop.cycles + 1) / loop.length;
  const int attack = Samples(0.12, rate);
  const double settle = attack / rate;
  std::vector<double> s(attack + loop.length);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = std::min(i / rate, settle);
    const double cutoff = 1900 + 2200 * Exp(-t / 0.05);
    const double level = (0.85 + 0.15 * Exp(-t / 0.05)) * Attack(i / rate, 0.006);
    double sum = 0;
    for (double c : {c1, c2}) {
      const double phase = i * c;
      sum += Partials(phase - std::floor(phase), c, t, [&](int k, double) {
        return Filter(k * c * rate, cutoff, 0.4) / k;
      });
    }
    s[i] = level * sum;
  }
  return {"lead", Quantise(s, kPeak), attack, loop.length, DefaultVolume(kLead)};
}

// A chord of detuned voices: root, third, fifth and octave, three voices
// each, every partial a whole number of cycles in the long loop. The swell
// of the attack lies before the loop.
Sample Pad(double cyclesPerSample, double rate, Chord chord) {
  const int loopLength = 8192;
  const int attack = Samples(0.40, rate);
  const int intervals[4] = {0, chord == Chord::kMajor ? 4 : 3, 7, 12};
  const double weights[4] = {1.0, 0.8, 0.75, 0.45};
  struct Partial {
    double cycles;  // per sample
    double amplitude;
    double phase;
  };
  std::vector<Partial> partials;
  Noise phases(chord == Chord::kMajor ? 0x3a1 : 0x3a2);
  for (int tone = 0; tone < 4; ++tone) {
    const int cycles = int(std::floor(cyclesPerSample * SemitoneRatio(intervals[tone]) * loopLength + 0.5));
    for (int detune : {-1, 0, 1}) {
      for (int k = 1; k <= 6; ++k) {
        const double c = double(k * (cycles + detune)) / loopLength;
        if (c >= 0.45) break;
        const double amplitude = weights[tone] / (k * std::sqrt(double(k))) * (detune ? 0.7 : 1.0);
        partials.push_back({c, amplitude, phases.Next()});
      }
    }
  }
  std::vector<double> s(attack + loopLength);
  for (size_t i = 0; i < s.size(); ++i) {
    double sum = 0;
    for (const Partial& p : partials) {
      const double phase = i * p.cycles + p.phase;
      sum += p.amplitude * Sin(kTwoPi * (phase - std::floor(phase)));
    }
    const double x = std::min(double(i) / attack, 1.0);
    s[i] = sum * x * x * (3 - 2 * x);
  }
  return {chord == Chord::kMajor ? "pad major" : "pad minor", Quantise(s, kPeak), attack, loopLength,
          DefaultVolume(chord == Chord::kMajor ? kPadMajor : kPadMinor)};
}

// A bright pulse wave that decays quickly to a quiet sustain: each stroke of
// an arpeggio plucks it again.
Sample Pluck(double cyclesPerSample, double rate) {
  const Loop loop = ChooseLoop(cyclesPerSample, 512);
  const double c = loop.CyclesPerSample();
  const int attack = Samples(0.30, rate);
  const double settle = attack / rate;
  std::vector<double> s(attack + loop.length);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = std::min(i / rate, settle);
    const double cutoff = 1300 + 3500 * Exp(-t / 0.04);
    const double level = (0.22 + 0.78 * Exp(-t / 0.08)) * Attack(i / rate, 0.002);
    const double phase = i * c;
    s[i] = level * Partials(phase - std::floor(phase), c, t, [&](int k, double) {
             return Filter(k * c * rate, cutoff, 0.3) * Sin(kPi * k * 0.25) / k;
           });
  }
  return {"pluck", Quantise(s, kPeak), attack, loop.length, DefaultVolume(kPluck)};
}

}  // namespace

std::vector<Sample> BuildInstruments(const NoteUsage& usage) {
  // Melodic samples are made at the rate their C-2 plays at; drums at the
  // rate of the note they are always played at.
  const double melodicRate = CardRate(12);
  const double drumRate = CardRate(DrumNote(kKick));
  const double hatRate = CardRate(DrumNote(kClosedHat));
  std::vector<Sample> samples;
  samples.push_back(Kick(drumRate));
  samples.push_back(Snare(drumRate));
  samples.push_back(ClosedHat(hatRate));
  samples.push_back(OpenHat(hatRate));
  samples.push_back(Crash(drumRate));
  samples.push_back(NoiseSweep(drumRate));
  samples.push_back(Bass(Tuning(kBass, usage), melodicRate));
  samples.push_back(Lead(Tuning(kLead, usage), melodicRate));
  samples.push_back(Pad(Tuning(kPadMajor, usage), melodicRate, Chord::kMajor));
  samples.push_back(Pad(Tuning(kPadMinor, usage), melodicRate, Chord::kMinor));
  samples.push_back(Pluck(Tuning(kPluck, usage), melodicRate));
  if (samples.size() != kInstrumentCount) throw std::logic_error("instrument list out of step");
  return samples;
}

}  // namespace modgen
