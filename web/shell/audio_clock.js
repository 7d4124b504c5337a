// The moment heard. The worklet says how far it had played at a frame of
// the context's clock; each span's end ties the sound posted so far to the
// emulated clock. The moment heard at host time p is the context's clock
// then, less the latencies between the context and the listener, carried
// back through both.
import { page } from './state.js';

const kReports = 32;  // the reports that stand for the context's clock

export class AudioClock {
  constructor(inputRate, sound) {
    this.rate = inputRate;
    this.sound = sound;
    this.reports = [];  // { ctx: seconds, perf: ms, consumed: input frames }
    this.anchors = [];  // { frame: input frames posted, ms: emulated ms at that frame }
  }

  get context() { return this.sound.context; }

  // The reports stop meaning anything once the device rests.
  forgetReports() { this.reports = []; }
  // A new run: its first frame sounds the emulated moment ms.
  restart(ms) {
    this.reports = [];
    this.anchors = [{ frame: 0, ms }];
  }
  report(m) {
    const r = { ctx: m.frame / this.context.sampleRate, perf: performance.now(), consumed: m.consumed };
    this.reports.push(r);
    if (this.reports.length > kReports) this.reports.shift();
    if (page.syncLog) page.syncLog.push({ report: r });
  }
  anchor(frame, ms) {
    this.anchors.push({ frame, ms });
    if (page.syncLog) page.syncLog.push({ anchor: { frame, ms } });
  }
  latency() { return (this.context.baseLatency || 0) + (this.context.outputLatency || 0); }

  // Emulated ms heard at host time p; null while the clock is not known.
  heardMs(p) {
    const n = this.reports.length;
    if (n === 0) return null;
    // A report's trip here only delays it: the least delayed tells the clock best.
    let lead = -Infinity;
    for (const r of this.reports) lead = Math.max(lead, r.ctx - r.perf / 1000);
    const last = this.reports[n - 1];
    const heardCtx = p / 1000 + lead - this.latency();
    return this.frameMs(last.consumed + (heardCtx - last.ctx) * this.rate);
  }

  frameMs(frame) {
    const a = this.anchors;
    while (a.length > 2 && a[1].frame < frame - this.rate) a.shift();
    let i = a.findIndex((x) => x.frame >= frame);
    if (i < 0) i = a.length - 1;
    return a[i].ms - (a[i].frame - frame) * 1000 / this.rate;
  }
}
