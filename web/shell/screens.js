// The program's screens on the canvas. The page sleeps until the next
// changed screen falls due and draws it then: the newest screen whose
// moment the listener will have heard when the canvas is next shown. A
// screen comes from the wasm as its colour numbers and palette and is drawn
// at its own size (320 x 200, or 720 x 400 for text), which the page's
// style scales with square-edged pixels. No animation frames: a timer costs
// the browser less, and the canvas still reaches the screen at the next
// refresh; nothing is drawn while nothing changes.
import { page } from './state.js';

const kVsyncMs = 1000 / 60;  // a canvas drawn now is seen at the next refresh, half of this later on average

export class Screens {
  constructor(M, canvas, context2d, clock) {
    this.M = M;
    this.canvas = canvas;
    this.context2d = context2d;
    this.clock = clock;
    this.timer = null;
    this.lastDrawAt = -Infinity;
    this.image = null;
    this.held = null;     // a test's hold not yet reached: { retrace, resolve }
    this.active = false;  // the canvas shows the program's screens
    this.palette = new Uint32Array(256);
  }

  start() {
    this.active = true;
    this.canvas.setAttribute('aria-label', "The show's screen");
    this.schedule();
  }
  stop() {
    this.active = false;
    clearTimeout(this.timer);
    this.timer = null;
  }

  schedule() {
    if (this.timer !== null || !this.active) return;
    const next = this.M._web_next_frame_ms();
    if (next < 0) return;
    const now = this.clock.heardMs(performance.now() + kVsyncMs / 2);
    if (now === null) return;  // the next report calls again
    // Two draws within one refresh would show only the second.
    this.timer = setTimeout(() => this.drawDue(), Math.max(0, next - now, this.lastDrawAt + kVsyncMs - performance.now()));
  }

  drawDue() {
    this.timer = null;
    const seenAt = performance.now() + kVsyncMs / 2;
    const heardThen = this.clock.heardMs(seenAt);
    if (heardThen !== null && this.M._web_take_frame(heardThen)) {
      this.put();
      this.lastDrawAt = performance.now();
      if (page.syncLog) {
        const out = this.clock.context.getOutputTimestamp();
        page.syncLog.push({ draw: { retrace: page.lastFrameRetrace, frameMs: this.M._web_frame_ms(), seenAt, heardMs: heardThen,
                                    latency: this.clock.latency(),
                                    out: { contextTime: out.contextTime, performanceTime: out.performanceTime } } });
      }
    }
    this.schedule();
  }

  // The last screen at once (a stopped program's).
  drawNow() {
    if (this.M._web_take_frame(Infinity)) this.put();
  }

  put() {
    const M = this.M, w = M._web_frame_width(), h = M._web_frame_height();
    if (this.canvas.width !== w || this.canvas.height !== h || !this.image) {
      this.canvas.width = w;
      this.canvas.height = h;
      this.image = new ImageData(w, h);
    }
    // The palette as the canvas's 32-bit pixels (little-endian RGBA), then each colour number through it.
    const rgb = M.HEAPU8.subarray(M._web_frame_palette(), M._web_frame_palette() + 768);
    for (let i = 0; i < 256; ++i)
      this.palette[i] = 0xFF000000 | (rgb[3 * i + 2] << 16) | (rgb[3 * i + 1] << 8) | rgb[3 * i];
    const numbers = M.HEAPU8.subarray(M._web_frame_pixels(), M._web_frame_pixels() + w * h);
    const out = new Uint32Array(this.image.data.buffer);
    const palette = this.palette;
    for (let i = 0; i < numbers.length; ++i) out[i] = palette[numbers[i]];
    this.context2d.putImageData(this.image, 0, 0);
    page.lastFrameRetrace = M._web_frame_retrace();
    ++page.draws;
    if (this.held && page.lastFrameRetrace === this.held.retrace) {
      this.held.resolve();
      this.held = null;
    }
  }

  // For tests: resolves once retrace n's screen is on the canvas, where it
  // stays while the program and its sound go on, until release().
  holdAtRetrace(n) {
    return new Promise((resolve) => {
      this.held = { retrace: n, resolve };
      this.M._web_hold_at_retrace(n);
    });
  }
  release() {
    this.held = null;
    this.M._web_release();
  }
}
