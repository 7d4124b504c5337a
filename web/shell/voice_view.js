// The picture while a module plays: what the card's voices are doing, as
// the program's marks tell it at each song tick heard: each voice's note
// (from the player's period), the frequency control the GF1 steps its
// sample by, its volume and its pan, under the module's title and over the
// elapsed time and the song's place, so that the picture tells it all in
// full screen too. Drawn at the canvas's own size on the screen, and only
// when something in it changed.
import { page } from './state.js';

const kNames = ['C-', 'C#', 'D-', 'D#', 'E-', 'F-', 'F#', 'G-', 'G#', 'A-', 'A#', 'B-'];
const kC1 = 856;  // ProTracker's period of C-1 at finetune 0: each octave up halves it

// The nearest note to a period, as a tracker names it ('---' for none).
export function noteName(period) {
  if (!period) return '---';
  const semitones = Math.round(12 * Math.log2(kC1 / period));
  const octave = 1 + Math.floor(semitones / 12);
  return `${kNames[((semitones % 12) + 12) % 12]}${octave}`;
}

export class VoiceView {
  constructor(M, canvas, context2d) {
    this.M = M;
    this.canvas = canvas;
    this.context2d = context2d;
    this.title = '';
    this.format = '';
    this.voices = [];
    this.tickMs = null;
    this.readout = '';
  }

  // The canvas as large as it is shown, in device pixels, so that the words stay sharp.
  begin(title, format) {
    this.title = title;
    this.format = format;
    this.voices = [];
    this.tickMs = null;
    this.readout = '';
    this.canvas.setAttribute('aria-label', `The sound card's voices playing ${title}`);
    this.fit();
  }
  fit() {
    const r = this.canvas.getBoundingClientRect();
    const w = Math.max(320, Math.round(r.width * devicePixelRatio)), h = Math.round((w * 3) / 4);
    if (this.canvas.width !== w || this.canvas.height !== h) {
      this.canvas.width = w;
      this.canvas.height = h;
    }
    this.draw();
  }

  // The voices heard at emulated time ms and the line under them (readout(),
  // asked once the song's place is heard too); drawn when either changed.
  hear(ms, readoutOf) {
    const M = this.M;
    const changed = M._web_hear_song(ms) === 1, readout = readoutOf();
    if (changed) {
      const n = M._web_voice_count(), at = M._web_voices() >> 1;
      const table = M.HEAPU16.subarray(at, at + 4 * n);
      this.voices = [];
      for (let c = 0; c < n; ++c)
        this.voices.push({ period: table[4 * c], freqControl: table[4 * c + 1], volume: table[4 * c + 2], pan: table[4 * c + 3] });
      this.tickMs = M._web_voice_tick_ms();
    }
    if (changed || readout !== this.readout) {
      this.readout = readout;
      this.draw();
    }
  }

  draw() {
    const g = this.context2d, w = this.canvas.width, h = this.canvas.height, u = w / 640;
    g.fillStyle = '#000';
    g.fillRect(0, 0, w, h);
    g.textBaseline = 'middle';
    g.fillStyle = '#eee';
    g.font = `${Math.round(28 * u)}px sans-serif`;
    g.fillText(this.title, 24 * u, 36 * u, 592 * u);
    g.fillStyle = '#999';
    g.font = `${Math.round(16 * u)}px sans-serif`;
    g.fillText(`${this.format} · the GF1's voices as the player drives them`, 24 * u, 68 * u, 592 * u);
    g.fillStyle = '#ccc';
    g.font = `${Math.round(18 * u)}px monospace`;
    g.fillText(this.readout, 24 * u, h - 24 * u, 592 * u);
    const top = 104 * u, rowHeight = Math.min(60 * u, (h - top - 56 * u) / Math.max(4, this.voices.length));
    g.font = `${Math.round(13 * u)}px sans-serif`;
    g.fillStyle = '#777';
    for (const [label, x] of [['voice', 24], ['note', 80], ['frequency control', 140], ['volume', 300], ['pan', 510]])
      g.fillText(label, x * u, top - 8 * u);
    g.font = `${Math.round(Math.min(22 * u, rowHeight * 0.55))}px monospace`;
    this.voices.forEach((v, c) => {
      const y = top + (c + 0.5) * rowHeight, on = v.period !== 0 && v.volume > 0;
      g.fillStyle = on ? '#eee' : '#666';
      g.fillText(String(c + 1), 34 * u, y);
      g.fillText(noteName(v.period), 80 * u, y);
      g.fillText(String(v.freqControl).padStart(5), 140 * u, y);
      // The volume, 0 to 64, as a bar.
      g.fillStyle = '#333';
      g.fillRect(300 * u, y - rowHeight * 0.25, 190 * u, rowHeight * 0.5);
      g.fillStyle = on ? '#7c4' : '#454';
      g.fillRect(300 * u, y - rowHeight * 0.25, (190 * u * Math.min(64, v.volume)) / 64, rowHeight * 0.5);
      // The pan, 0 left to 15 right, as a mark on a line.
      g.fillStyle = '#555';
      g.fillRect(510 * u, y - 1 * u, 106 * u, 2 * u);
      g.fillStyle = on ? '#8af' : '#456';
      g.fillRect((510 + (100 * v.pan) / 15) * u, y - rowHeight * 0.25, 6 * u, rowHeight * 0.5);
    });
    ++page.voiceDraws;
  }
}
