// Hooks for tests, on window.brontile beside the page's state.
import { page } from './state.js';
import { noteName } from './voice_view.js';

export function addTestHooks({ screens, sound, voiceView, canvas, context2d }) {
  page.holdAtRetrace = (n) => screens.holdAtRetrace(n);
  page.release = () => screens.release();
  page.canvasPixels = () => {
    const d = context2d.getImageData(0, 0, canvas.width, canvas.height).data;
    return { width: canvas.width, height: canvas.height, rgba: base64(d) };
  };
  // What the worklet plays from the next start on (or from tapFromNow), up
  // to `seconds`, as base64 of interleaved 16-bit stereo at the context's rate.
  page.keepTap = (seconds) => sound.keepTap(seconds);
  page.tapFromNow = () => sound.tapFromNow();
  page.tap = async () => {
    const m = await sound.tap();
    const pcm = new Int16Array(m.tap.length);
    for (let i = 0; i < pcm.length; ++i) pcm[i] = Math.max(-32768, Math.min(32767, Math.round(m.tap[i] * 32768)));
    return { rate: m.rate, pcm: base64(new Uint8Array(pcm.buffer)), pausedAt: m.pausedAt };
  };
  page.audio = () => ({ state: sound.context.state, gain: sound.gain.gain.value, rate: sound.context.sampleRate });
  // The voices last drawn, and the player's millisecond of their tick.
  page.voices = () => ({ tickMs: voiceView.tickMs, voices: voiceView.voices.map((v) => ({ ...v, note: noteName(v.period) })) });
  page.noteName = noteName;
}

function base64(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
}
