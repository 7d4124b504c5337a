// The card's output on the page's audio device. The page posts chunks of
// interleaved stereo at the card's rate; this plays them at the context's
// rate (linear interpolation when the two differ, 44,100 against 48,000 Hz),
// counts underruns once sound has begun, and tells the page what it has
// played so that the page keeps it fed. A tap keeps the first seconds of what
// was played, for tests.
class CardOutput extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.inputRate = options.processorOptions.inputRate;
    this.step = this.inputRate / sampleRate;
    this.chunks = [];       // Float32Array, interleaved
    this.offset = 0;        // frame position inside chunks[0], fractional
    this.queued = 0;        // input frames waiting
    this.consumed = 0;      // input frames played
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
        this.chunks.push(m.samples);
        this.queued += m.samples.length / 2;
      } else if (m.ended) {
        this.finishing = true;  // what runs dry now is the end, not a gap
      } else if (m.flush) {
        this.chunks = [];
        this.queued = 0;
        this.offset = 0;
        this.started = false;
        this.finishing = false;
        this.tapped = 0;
      } else if (m.tap) {
        this.port.postMessage({ tap: this.tap.slice(0, 2 * this.tapped), rate: sampleRate });
      }
    };
  }

  // The frame i frames after the current position (i = 0 or 1), or null.
  frame(i) {
    let at = Math.floor(this.offset) + i;
    for (const c of this.chunks) {
      const n = c.length / 2;
      if (at < n) return c.subarray(2 * at, 2 * at + 2);
      at -= n;
    }
    return null;
  }

  process(inputs, outputs) {
    const left = outputs[0][0], right = outputs[0][1];
    let short = false;
    for (let i = 0; i < left.length; ++i) {
      const a = this.frame(0), b = this.frame(1);
      if (!a || !b) {
        left[i] = right[i] = 0;
        short = true;
      } else {
        const t = this.offset - Math.floor(this.offset);
        left[i] = a[0] + (b[0] - a[0]) * t;
        right[i] = a[1] + (b[1] - a[1]) * t;
        this.started = true;
        this.offset += this.step;
        // Drop chunks the position has left behind.
        while (this.chunks.length && Math.floor(this.offset) >= this.chunks[0].length / 2) {
          const n = this.chunks[0].length / 2;
          this.offset -= n;
          this.queued -= n;
          this.consumed += n;
          this.chunks.shift();
        }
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
      this.port.postMessage({ consumed: this.consumed + Math.floor(this.offset), underruns: this.underruns });
    return true;
  }
}

registerProcessor('card-output', CardOutput);
