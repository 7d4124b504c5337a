// Measures of sound: loudness envelopes and their correlation, how a pause
// ended the sound, and where two recordings first differ.
const kWindowSeconds = 0.05;
export { kWindowSeconds };

// Loudness of 50 ms windows of interleaved stereo.
export function envelope(pcm, rate, seconds) {
  const per = Math.round(rate * kWindowSeconds), windows = Math.floor(seconds / kWindowSeconds);
  const out = [];
  for (let w = 0; w < windows; ++w) {
    let sum = 0;
    for (let i = 2 * w * per; i < 2 * (w + 1) * per && i < pcm.length; ++i) sum += pcm[i] * pcm[i];
    out.push(Math.sqrt(sum / (2 * per)));
  }
  return out;
}

export function correlation(a, b) {
  const n = Math.min(a.length, b.length);
  let ma = 0, mb = 0;
  for (let i = 0; i < n; ++i) { ma += a[i]; mb += b[i]; }
  ma /= n; mb /= n;
  let sab = 0, saa = 0, sbb = 0;
  for (let i = 0; i < n; ++i) {
    sab += (a[i] - ma) * (b[i] - mb);
    saa += (a[i] - ma) ** 2;
    sbb += (b[i] - mb) ** 2;
  }
  return sab / Math.sqrt(saa * sbb);
}

// How the sound ended after a pause: ms from the pause to the last sound,
// and the loudest of the last 2 ms against the loudest of the 20 ms before.
export function fadeOut(pcm, rate, pausedAt) {
  let last = pcm.length / 2 - 1;
  while (last > 0 && pcm[2 * last] === 0 && pcm[2 * last + 1] === 0) --last;
  const peak = (from, to) => {
    let m = 0;
    for (let i = Math.max(0, 2 * from); i < 2 * to; ++i) m = Math.max(m, Math.abs(pcm[i]));
    return m;
  };
  const tail = Math.round(0.002 * rate), body = Math.round(0.02 * rate);
  return { ms: pausedAt < 0 ? Infinity : (1000 * (last - pausedAt)) / rate,
           ratio: peak(last - tail, last + 1) / Math.max(1, peak(last - tail - body, last - tail)) };
}

// The sample frames of a 16-bit stereo WAV file's data chunk.
export function wavSamples(bytes) {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  for (let at = 12; at + 8 <= bytes.length;) {
    const id = bytes.subarray(at, at + 4).toString('latin1'), size = view.getUint32(at + 4, true);
    if (id === 'data') return new Int16Array(bytes.buffer.slice(bytes.byteOffset + at + 8, bytes.byteOffset + at + 8 + size));
    at += 8 + size + (size & 1);
  }
  throw new Error('no data chunk');
}

// The first stereo frame where a and b differ over their first `frames`; -1 when none does.
export function firstDifference(a, b, frames) {
  for (let i = 0; i < 2 * frames; ++i) if (a[i] !== b[i]) return i >> 1;
  return -1;
}

export const decodePcm = (base64) => new Int16Array(new Uint8Array(Buffer.from(base64, 'base64')).buffer);
