// The screens' offset from their sound, from the page's clocks. For every
// screen drawn: the emulated moment of the sound heard when the canvas is
// seen, carried from the output device's own timestamp (the context's
// frame at the speaker) through the worklet's played-frame reports and the
// spans' ends, against the screen's emulated moment.
const kCardRate = 44100;

export function syncOffsets(log) {
  const reports = [], anchors = [], offsets = [];
  const consumedAt = (ctx) => {
    let i = reports.findIndex((r) => r.ctx >= ctx);
    if (i < 0) i = reports.length - 1;
    return reports[i].consumed + (ctx - reports[i].ctx) * kCardRate;
  };
  const msAt = (frame) => {
    let i = anchors.findIndex((a) => a.frame >= frame);
    if (i < 0) i = anchors.length - 1;
    return anchors[i].ms - (anchors[i].frame - frame) * 1000 / kCardRate;
  };
  for (const e of log) {
    if (e.report) reports.push(e.report);
    else if (e.anchor) anchors.push(e.anchor);
    else if (e.draw && reports.length && e.draw.out.performanceTime > 0) {
      const d = e.draw;
      const heardCtx = d.out.contextTime + (d.seenAt - d.out.performanceTime) / 1000;
      offsets.push({ frameMs: d.frameMs, device: d.frameMs - msAt(consumedAt(heardCtx)), page: d.frameMs - d.heardMs,
                    latency: d.latency });
    }
  }
  return offsets;
}

export const quantile = (values, q) => {
  const s = [...values].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};

export const describe = (v) => `median ${quantile(v, 0.5).toFixed(1)} ms, 10th to 90th percentile ` +
  `${quantile(v, 0.1).toFixed(1)} to ${quantile(v, 0.9).toFixed(1)} ms`;
