// The card's output on the page's audio device. The page posts chunks of
// interleaved stereo at the card's rate; this plays them at the context's
// rate (linear interpolation when the two differ, 44,100 against 48,000 Hz),
// counts underruns once sound has begun, and tells the page what it has
// played so that the page keeps it fed. A tap keeps the first seconds of what
// was played, for tests.
const kRingFrames = 1 << 16;  // 1.5 s at 44,100 Hz: far more than the page keeps queued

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
    this.quanta = 0;
    this.tapFrames = Math.round(options.processorOptions.tapSeconds * sampleRate);
    this.tap = new Float32Array(2 * this.tapFrames);
    this.tapped = 0;
    this.port.onmessage = (e) => {
      const m = e.data;
      if (m.samples) {
        const frames = m.samples.length / 2;
        for (let i = 0; i < frames; ++i) {
          const at = 2 * ((this.written + i) & (kRingFrames - 1));
          this.ring[at] = m.samples[2 * i];
          this.ring[at + 1] = m.samples[2 * i + 1];
        }
        this.written += frames;
      } else if (m.ended) {
        this.finishing = true;  // what runs dry now is the end, not a gap
      } else if (m.flush) {
        this.written = 0;
        this.position = 0;
        this.started = false;
        this.finishing = false;
        this.tapped = 0;
      } else if (m.tap) {
        this.port.postMessage({ tap: this.tap.slice(0, 2 * this.tapped), rate: sampleRate });
      }
    };
  }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1];
    const ring = this.ring, mask = kRingFrames - 1;
    let short = false;
    for (let i = 0; i < left.length; ++i) {
      const whole = Math.floor(this.position);
      if (whole + 1 >= this.written) {
        left[i] = right[i] = 0;
        short = true;
      } else {
        const t = this.position - whole;
        const a = 2 * (whole & mask), b = 2 * ((whole + 1) & mask);
        left[i] = ring[a] + (ring[b] - ring[a]) * t;
        right[i] = ring[a + 1] + (ring[b + 1] - ring[a + 1]) * t;
        this.started = true;
        this.position += this.step;
      }
      // From the first sound on, gaps included.
      if (this.started && this.tapped < this.tapFrames) {
        this.tap[2 * this.tapped] = left[i];
        this.tap[2 * this.tapped + 1] = right[i];
        ++this.tapped;
      }
    }
    if (short && this.started && !this.finishing) ++this.underruns;
    if (++this.quanta % 8 === 0)
      this.port.postMessage({ consumed: Math.floor(this.position), underruns: this.underruns });
    return true;
  }
}

registerProcessor('card-output', CardOutput);
