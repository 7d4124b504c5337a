// The page's words on what plays: the status line and its Details, the
// title and credits, the elapsed time with the progress bar, and a module's
// order and row beside them. Text changes at most a few times a second:
// every change costs the browser a layout and a paint.
import { page } from './state.js';

const $ = (id) => document.getElementById(id);
const kPlaceEveryMs = 250;

export class Readouts {
  constructor() {
    this.status = $('status');
    this.details = $('details');
    this.title = $('title');
    this.credits = $('credits');
    this.time = $('time');
    this.progress = $('progress');
    this.position = $('position');
    this.showCredits = this.credits.textContent;
    this.placeShownAt = -Infinity;
  }

  setStatus(text, { error = false, details = '' } = {}) {
    this.status.textContent = text;
    this.status.classList.toggle('error', error);
    this.details.textContent = details;
    this.details.parentElement.hidden = details === '';
  }
  refuse(words, details) {
    page.lastError = words;
    this.setStatus(words, { error: true, details });
  }

  // What plays: { title, credits }, or nothing (the show's words).
  setPlaying(what) {
    this.title.textContent = what ? what.title : 'brontile';
    this.credits.textContent = what ? what.credits : this.showCredits;
  }

  // Elapsed time of lengthMs (0: unknown), the bar moving with the time's
  // seconds; full once `done`.
  setTime(elapsedMs, lengthMs, done) {
    const text = lengthMs ? `${clockText(elapsedMs)} / ${clockText(lengthMs)}` : clockText(elapsedMs);
    const value = done ? 1000 : lengthMs ? Math.round(1000 * Math.min(1, elapsedMs / lengthMs)) : 0;
    if (this.time.textContent === text && !done) return;
    this.time.textContent = text;
    if (this.progress.value !== value) this.progress.value = value;
  }

  // A module's place in the song, at most four times a second.
  setPlace(text) {
    const now = performance.now();
    if (now - this.placeShownAt < kPlaceEveryMs) return;
    this.placeShownAt = now;
    if (this.position.textContent !== text) this.position.textContent = text;
  }
  clearPlace() {
    this.position.textContent = '';
    this.placeShownAt = -Infinity;
  }
}

function clockText(ms) {
  const s = Math.max(0, Math.floor(ms / 1000));
  return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
}
