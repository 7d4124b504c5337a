// The card's output on the page's audio device. The page posts chunks of
// interleaved 16-bit stereo at the card's rate; this plays them at the context's
// rate (linear interpolation when the two differ, 44,100 against 48,000 Hz;
// the samples themselves when they agree), counts underruns once sound has
// begun, and tells the page how far it has played and at which frame of the
// context's clock, so that the page keeps it fed and shows the screen of the
// moment heard. A pause fades out over a few milliseconds and then holds its
// place; a resume fades back in. A tap, when a test asks for one, keeps what
// was played from the next start on, without the gaps of underruns.
const kRingFrames = 1 << 16;   // 1.5 s at 44,100 Hz: far more than the page keeps queued
const kFadeSeconds = 0.008;    // short enough to feel immediate, long enough not to click
const kReportSeconds = 0.085;  // each report wakes the page

class CardOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.step = options.processorOptions.inputRate / sampleRate;
    this.ring = new Float32Array(2 * kRingFrames);  // interleaved
    this.written = 0;       // input frames received
    this.position = 0;      // input frames played, fractional
    this.started = false;
    this.finishing = false;
    this.underruns = 0;
    this.untilReport = 0;   // output frames
    this.level = 1;         // the fade's gain
    this.target = 1;
    this.fadeStep = 1 / (kFadeSeconds * sampleRate);
    this.tap = null;        // Float32Array of interleaved frames, when kept
    this.tapped = 0;
    this.pausedAt = -1;     // the tap's frame at the last pause
    this.port.onmessage = (e) => this.receive(e.data);
  }

  receive(m) {
    if (m.samples) {
      const frames = m.samples.length / 2, mask = kRingFrames - 1;
      for (let i = 0; i < frames; ++i) {
        const at = 2 * ((this.written + i) & mask);
        this.ring[at] = m.samples[2 * i] / 32768;
        this.ring[at + 1] = m.samples[2 * i + 1] / 32768;
      }
      this.written += frames;
    } else if (m.ended) {
      this.finishing = true;  // what runs dry now is the end, not a gap
    } else if (m.flush) {
      this.written = 0;
      this.position = 0;
      this.started = false;
      this.finishing = false;
      this.level = this.target = 1;
      this.tapped = 0;
      this.pausedAt = -1;
    } else if (m.pause) {
      this.target = 0;
      this.pausedAt = this.tapped;
    } else if (m.resume) {
      this.target = 1;
    } else if (m.keepTap) {
      this.tap = new Float32Array(2 * Math.round(m.keepTap * sampleRate));
      this.tapped = 0;
    } else if (m.tapFromNow) {
      this.tapped = 0;
      this.pausedAt = -1;
    } else if (m.tap) {
      const tap = this.tap ? this.tap.slice(0, 2 * this.tapped) : new Float32Array(0);
      this.port.postMessage({ tap, rate: sampleRate, pausedAt: this.pausedAt });
    }
  }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1];
    const ring = this.ring, mask = kRingFrames - 1;
    const wasPaused = this.level === 0 && this.target === 0;
    const tap = this.tap, tapEnd = tap ? tap.length / 2 : 0;
    let short = false;
    const n = left.length, step = this.step;
    if (this.level === 1 && this.target === 1 && Math.floor(this.position + step * (n - 1)) + 1 < this.written) {
      // Playing, with the whole quantum's input at hand: no fade and no gap to look out for.
      let p = this.position;
      for (let i = 0; i < n; ++i) {
        const whole = Math.floor(p), t = p - whole;
        const a = 2 * (whole & mask), b = 2 * ((whole + 1) & mask);
        left[i] = ring[a] + (ring[b] - ring[a]) * t;
        right[i] = ring[a + 1] + (ring[b + 1] - ring[a + 1]) * t;
        p += step;
      }
      this.position = p;
      this.started = true;
      for (let i = 0; i < n && this.tapped < tapEnd; ++i, ++this.tapped) {
        tap[2 * this.tapped] = left[i];
        tap[2 * this.tapped + 1] = right[i];
      }
    } else for (let i = 0; i < n; ++i) {
      if (this.level !== this.target)
        this.level = this.target > this.level ? Math.min(1, this.level + this.fadeStep)
                                              : Math.max(0, this.level - this.fadeStep);
      const whole = Math.floor(this.position);
      if (this.level === 0 && this.target === 0) {
        left[i] = right[i] = 0;  // paused: the place is held
      } else if (whole + 1 >= this.written) {
        left[i] = right[i] = 0;
        short = true;
        // After the end the silence is played too: the moment heard goes on.
        if (this.finishing) this.position += this.step;
        continue;  // a gap the host left is not the program's sound: counted, not kept
      } else {
        const t = this.position - whole, g = this.level;
        const a = 2 * (whole & mask), b = 2 * ((whole + 1) & mask);
        left[i] = (ring[a] + (ring[b] - ring[a]) * t) * g;
        right[i] = (ring[a + 1] + (ring[b + 1] - ring[a + 1]) * t) * g;
        this.started = true;
        this.position += this.step;
      }
      // From the first sound on, pauses included.
      if (this.started && this.tapped < tapEnd) {
        tap[2 * this.tapped] = left[i];
        tap[2 * this.tapped + 1] = right[i];
        ++this.tapped;
      }
    }
    if (short && this.started && !this.finishing) ++this.underruns;
    const paused = this.level === 0 && this.target === 0;
    if (paused && !wasPaused) this.port.postMessage({ paused: true });
    // The position reached at the end of this quantum, and that end on the context's clock.
    this.untilReport -= left.length;
    if (!paused && this.untilReport <= 0) {
      this.untilReport += Math.round(kReportSeconds * sampleRate);
      this.port.postMessage({ consumed: this.position, frame: currentFrame + left.length, underruns: this.underruns });
    }
    return true;
  }
}

registerProcessor('card-output', CardOutput);
