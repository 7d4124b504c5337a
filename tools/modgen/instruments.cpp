#include "tools/modgen/instruments.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/modgen/dsp.h"
#include "tools/modgen/tuning.h"

namespace modgen {
namespace {

constexpr double kTwoPi = 2 * kPi;
constexpr double kPeak = 127;

int Samples(double seconds, double rate) { return int(seconds * rate) & ~1; }

// Shapes the last `seconds` of a one-shot sound down to exact silence, so a
// voice that stops at the end keeps sounding nothing.
void FadeTail(std::vector<double>& signal, double seconds, double rate) {
  const int n = std::min<int>(int(signal.size()), int(seconds * rate));
  for (int i = 0; i < n; ++i) signal[signal.size() - 1 - i] *= double(i) / n;
}

double Attack(double t, double seconds) { return t < seconds ? t / seconds : 1; }

// The card's rate of each note is not exactly equal tempered (whole units
// of about 86 Hz). Cycles per sample of the fundamental that centres an
// instrument's notes, as the card plays them, on equal temperament: half
// way, in cents, between its sharpest and its flattest note.
double Tuning(Instrument instrument, const NoteUsage& usage) {
  std::vector<int> notes;
  if (auto it = usage.find(instrument); it != usage.end()) notes = it->second;
  if (notes.empty()) notes.push_back(26);
  double low = 1e9, high = 0;
  for (int n : notes) {
    const double ratio = MidiFrequency(BaseMidi(instrument) + n) / CardRate(n);
    low = std::min(low, ratio);
    high = std::max(high, ratio);
  }
  return std::sqrt(low * high);
}

// The worst error in cents over the instrument's notes when its sample's
// fundamental is `cyclesPerSample`; the generator refuses more than 6.
void CheckIntonation(Instrument instrument, const NoteUsage& usage, double cyclesPerSample, const char* name) {
  const auto it = usage.find(instrument);
  if (it == usage.end()) return;
  for (int n : it->second) {
    const double played = CardRate(n) * cyclesPerSample;
    const double cents = 1200 * std::log2(played / MidiFrequency(BaseMidi(instrument) + n));
    if (std::fabs(cents) > 6) throw std::logic_error(std::string(name) + " out of tune on a note");
  }
}

// The card interpolates from a loop's last byte into a copy of that byte,
// not into the loop's first byte: a loop is seamless when its last byte
// equals its first. The instruments are built symmetric about the seam, so
// the two agree up to rounding; this makes them equal.
void SealLoop(Sample& s) {
  if (!s.loopLength) return;
  int8_t& last = s.data[s.loopStart + s.loopLength - 1];
  const int8_t first = s.data[s.loopStart];
  if (std::abs(last - first) > 2) throw std::logic_error(s.name + ": loop seam does not meet");
  last = first;
}

double Cos(double x) { return Sin(x + kPi / 2); }

// Additive tone of harmonics k = 1.. below the sample's Nyquist limit, with
// amplitudes from `harmonic(k, t)`: cosines of the phase counted from the
// loop's seam, so the tone is symmetric about it.
template <typename Harmonic>
double Partials(double phase, double cyclesPerSample, double t, Harmonic harmonic) {
  double sum = 0;
  for (int k = 1; k * cyclesPerSample < 0.45; ++k) sum += harmonic(k, t) * Cos(kTwoPi * k * phase);
  return sum;
}

// Phase at sample i of a tone of c cycles per sample, counted from the seam
// half a sample before the loop's first sample, reduced to [0, 1).
double SeamPhase(size_t i, int loopStart, double c) {
  const double phase = (double(i) - loopStart + 0.5) * c;
  return phase - std::floor(phase);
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
    const double body = Sin(kTwoPi * phase) * Exp(-t / 0.16);
    const double click = clickTone.Process(noise.Next()) * Exp(-t / 0.004) * 0.6;
    // The click starts from silence too: the sample's first byte is where
    // the card's idle voices rest.
    const double x = 1.3 * (body + click) * Attack(t, 0.0015);
    s[i] = x / (1 + 0.3 * std::fabs(x));  // a gentle saturation for weight
  }
  FadeTail(s, 0.01, rate);
  Saturate(s, 5.0);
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
  Saturate(s, 5.0);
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
  Saturate(s, 2.0);
  return {"closed hat", Quantise(s, kPeak), 0, 0, DefaultVolume(kClosedHat)};
}

Sample OpenHat(double rate) {
  auto s = Metal(Samples(0.36, rate), rate, 0x09e7, kHatTones, 6000, 0.15, 0.0005);
  FadeTail(s, 0.03, rate);
  Saturate(s, 2.0);
  return {"open hat", Quantise(s, kPeak), 0, 0, DefaultVolume(kOpenHat)};
}

// 1.2 s, so that the last chord's crash rings out. The samples' lengths
// also set when the song starts against the retraces, since the player
// uploads every byte through the card's ports first (about 240 bytes a
// millisecond): this one puts the song's first row where the show's first
// cut is 15 ms before it is heard.
Sample Crash(double rate) {
  auto s = Metal(Samples(1.20, rate), rate, 0xc4a5, kCrashTones, 2500, 0.35, 0.002);
  FadeTail(s, 0.08, rate);
  Saturate(s, 2.0);
  return {"crash", Quantise(s, kPeak), 0, 0, DefaultVolume(kCrash)};
}

// Band-limited noise that loops seamlessly: the filters run round the loop
// twice and the second pass is kept, so the end leads into the start; the
// loop then starts where two neighbouring bytes are equal, which makes the
// card's seam exact.
Sample NoiseSweep(double rate) {
  const int length = 4096;
  std::vector<double> white(length), s(length);
  Noise noise(0x7e1f);
  for (double& v : white) v = noise.Next();
  HighPass low(200 / rate);
  LowPass high(5000 / rate);
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < length; ++i) s[i] = high.Process(low.Process(white[i]));
  Saturate(s, 2.5);
  CentreTone(s, 0, length);
  std::vector<int8_t> bytes = Quantise(s, kPeak);
  int start = 1;
  while (start < length && bytes[start] != bytes[start - 1]) ++start;
  if (start == length) throw std::logic_error("noise sweep: no place for the seam");
  std::rotate(bytes.begin(), bytes.begin() + start, bytes.end());
  return {"noise sweep", bytes, 0, length, DefaultVolume(kNoise)};
}

// A filtered sawtooth with a short filter sweep, looped once it settles.
Sample Bass(double cyclesPerSample, double rate, Instrument instrument, const char* name) {
  const Loop loop = ChooseLoop(cyclesPerSample, 2048);
  const double c = loop.CyclesPerSample();
  const double f0 = c * rate;  // fundamental in Hz at the reference rate
  const int attack = Samples(0.16, rate);
  const double settle = attack / rate;
  std::vector<double> s(attack + loop.length);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = std::min(i / rate, settle);
    const double cutoff = 480 + 1900 * Exp(-t / 0.045);
    const double level = (0.8 + 0.2 * Exp(-t / 0.06)) * Attack(i / rate, 0.004);
    s[i] = level * Partials(SeamPhase(i, attack, c), c, t, [&](int k, double) {
             return Filter(k * f0, cutoff, 0.8) / k;
           });
  }
  Saturate(s, 3.0);
  CentreTone(s, attack, 1 / c);
  return {name, Quantise(s, kPeak), attack, loop.length, DefaultVolume(instrument), c};
}

// Two sawtooths a cycle either side of the note over a long loop (a few
// cents apart, beating slowly), with a brightness that settles after the
// attack. Their mean is the note itself.
Sample Lead(double cyclesPerSample, double rate) {
  const Loop loop = ChooseLoop(cyclesPerSample, 8192);
  const double c1 = double(loop.cycles - 1) / loop.length;
  const double c2 = double(loop.cycles + 1) / loop.length;
  const int attack = Samples(0.12, rate);
  const double settle = attack / rate;
  std::vector<double> s(attack + loop.length);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = std::min(i / rate, settle);
    const double cutoff = 2600 + 2200 * Exp(-t / 0.05);
    const double level = (0.85 + 0.15 * Exp(-t / 0.05)) * Attack(i / rate, 0.006);
    double sum = 0;
    for (double c : {c1, c2}) {
      sum += Partials(SeamPhase(i, attack, c), c, t, [&](int k, double) {
        return Filter(k * c * rate, cutoff, 0.4) / k;
      });
    }
    s[i] = level * sum;
  }
  Saturate(s, 3.0);
  CentreTone(s, attack, 1 / loop.CyclesPerSample());
  return {"lead", Quantise(s, kPeak), attack, loop.length, DefaultVolume(kLead), loop.CyclesPerSample()};
}

// The loop length for a chord whose every tone is a whole number of cycles
// in it: root, third, fifth and octave as close to equal temperament, and
// the root as close to cyclesPerSample, as lengths up to 32,768 allow.
struct ChordLoop {
  int length;
  int cycles[4];
};
ChordLoop ChooseChordLoop(double cyclesPerSample, const int (&intervals)[4]) {
  ChordLoop best{};
  double bestError = 1e9;
  for (int length = 16384; length <= 32768; length += 2) {
    const int root = int(std::floor(cyclesPerSample * length + 0.5));
    ChordLoop candidate{length, {}};
    double error = std::fabs(std::log2(root / (cyclesPerSample * length)));
    for (int tone = 0; tone < 4; ++tone) {
      const double wanted = root * SemitoneRatio(intervals[tone]);
      candidate.cycles[tone] = int(std::floor(wanted + 0.5));
      error = std::max(error, std::fabs(std::log2(candidate.cycles[tone] / wanted)));
    }
    if (error < bestError) {
      bestError = error;
      best = candidate;
    }
  }
  if (bestError * 1200 > 1.5) throw std::logic_error("no chord loop in tune");
  return best;
}

// A chord of detuned voices: root, third, fifth and octave, three voices
// each a cycle apart over the long loop, every partial a whole number of
// cycles in it. The swell of the attack lies before the loop.
constexpr double kPadSwellSeconds = 0.40;

Sample Pad(double cyclesPerSample, double rate, Chord chord) {
  const int attack = Samples(kPadSwellSeconds, rate);
  const int intervals[4] = {0, chord == Chord::kMajor ? 4 : 3, 7, 12};
  const double weights[4] = {1.0, 0.8, 0.75, 0.45};
  const ChordLoop loop = ChooseChordLoop(cyclesPerSample, intervals);
  struct Partial {
    double cycles;  // per sample
    double amplitude;
  };
  // Cosines about the seam, each with a sign: symmetric there. Of a few
  // sets of random signs the one with the lowest crest is kept: the chord
  // is as loud as it can be for its peak without any distortion.
  const auto chordOf = [&](uint32_t seed) {
    std::vector<Partial> partials;
    Noise signs(seed);
    for (int tone = 0; tone < 4; ++tone) {
      for (int detune : {-1, 0, 1}) {
        for (int k = 1; k <= 6; ++k) {
          const double c = double(k * (loop.cycles[tone] + detune)) / loop.length;
          if (c >= 0.45) break;
          const double sign = signs.Next() < 0 ? -1 : 1;
          const double amplitude = weights[tone] / (k * std::sqrt(double(k))) * (detune ? 0.7 : 1.0);
          partials.push_back({c, sign * amplitude});
        }
      }
    }
    return partials;
  };
  const auto crest = [&](const std::vector<Partial>& partials) {
    double peak = 0, power = 0;
    for (int i = 0; i < loop.length; i += 3) {
      double sum = 0;
      for (const Partial& p : partials) sum += p.amplitude * Cos(kTwoPi * SeamPhase(i, 0, p.cycles));
      peak = std::fmax(peak, std::fabs(sum));
      power += sum * sum;
    }
    return peak / std::sqrt(power / (loop.length / 3));
  };
  const uint32_t base = chord == Chord::kMajor ? 0x3a100 : 0x3a200;
  std::vector<Partial> partials = chordOf(base);
  double best = crest(partials);
  for (uint32_t seed = base + 1; seed < base + 12; ++seed) {
    std::vector<Partial> candidate = chordOf(seed);
    const double c = crest(candidate);
    if (c < best) {
      best = c;
      partials = std::move(candidate);
    }
  }
  std::vector<double> s(attack + loop.length);
  for (size_t i = 0; i < s.size(); ++i) {
    double sum = 0;
    for (const Partial& p : partials) sum += p.amplitude * Cos(kTwoPi * SeamPhase(i, attack, p.cycles));
    const double x = std::min(double(i) / attack, 1.0);
    s[i] = sum * x * x * (3 - 2 * x);
  }
  Saturate(s, 4.5);
  CentreTone(s, attack, double(loop.length) / loop.cycles[0]);
  return {chord == Chord::kMajor ? "pad major" : "pad minor", Quantise(s, kPeak), attack, loop.length,
          DefaultVolume(chord == Chord::kMajor ? kPadMajor : kPadMinor), double(loop.cycles[0]) / loop.length};
}

// A bright pulse wave that decays quickly to a quiet sustain: each stroke of
// an arpeggio plucks it again.
Sample Pluck(double cyclesPerSample, double rate) {
  const Loop loop = ChooseLoop(cyclesPerSample, 1024);
  const double c = loop.CyclesPerSample();
  const int attack = Samples(0.30, rate);
  const double settle = attack / rate;
  std::vector<double> s(attack + loop.length);
  for (size_t i = 0; i < s.size(); ++i) {
    const double t = std::min(i / rate, settle);
    const double cutoff = 1300 + 3500 * Exp(-t / 0.04);
    const double level = (0.22 + 0.78 * Exp(-t / 0.08)) * Attack(i / rate, 0.002);
    s[i] = level * Partials(SeamPhase(i, attack, c), c, t, [&](int k, double) {
             return Filter(k * c * rate, cutoff, 0.3) * Sin(kPi * k * 0.25) / k;
           });
  }
  Saturate(s, 2.5);
  CentreTone(s, attack, 1 / c);
  return {"pluck", Quantise(s, kPeak), attack, loop.length, DefaultVolume(kPluck), c};
}

// Melodic samples are made at the rate of note 26, the middle of the notes
// they play at.
double MelodicRate() { return CardRate(26); }

}  // namespace

int PadSwellPages() { return (Samples(kPadSwellSeconds, MelodicRate()) + 255) / 256; }

std::vector<Sample> BuildInstruments(const NoteUsage& usage) {
  // Drums are made at the rate of the note they are always played at.
  const double melodicRate = MelodicRate();
  const double drumRate = CardRate(DrumNote(kKick));
  const double hatRate = CardRate(DrumNote(kClosedHat));
  std::vector<Sample> samples;
  samples.push_back(Kick(drumRate));
  samples.push_back(Snare(drumRate));
  samples.push_back(ClosedHat(hatRate));
  samples.push_back(OpenHat(hatRate));
  samples.push_back(Crash(drumRate));
  samples.push_back(NoiseSweep(drumRate));
  const auto tone = [&](Instrument instrument, Sample sample) {
    CheckIntonation(instrument, usage, sample.pitch, sample.name.c_str());
    samples.push_back(std::move(sample));
  };
  tone(kBass, Bass(Tuning(kBass, usage), melodicRate, kBass, "bass"));
  tone(kBassHigh, Bass(Tuning(kBassHigh, usage), melodicRate, kBassHigh, "bass high"));
  tone(kLead, Lead(Tuning(kLead, usage), melodicRate));
  tone(kPadMajor, Pad(Tuning(kPadMajor, usage), melodicRate, Chord::kMajor));
  tone(kPadMinor, Pad(Tuning(kPadMinor, usage), melodicRate, Chord::kMinor));
  tone(kPluck, Pluck(Tuning(kPluck, usage), melodicRate));
  for (Sample& s : samples) SealLoop(s);
  if (samples.size() != kInstrumentCount) throw std::logic_error("instrument list out of step");
  return samples;
}

}  // namespace modgen
