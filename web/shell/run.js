// The program in spans. The virtual PC runs whenever the worklet reports
// how much it has played, so that the emulated clock follows the audio
// device and runs a little ahead of it (300 ms of sound queued: a busy
// host's stalls stay inaudible). The run's start, pause, resume, stop and
// end, and what the page says of each.
import { page } from './state.js';

const kLeadSeconds = 0.3;    // sound kept queued ahead of the device
const kLongestSpanMs = 100;  // a span never runs further at once
const kVsyncMs = 1000 / 60;
const kVoicesEveryMs = 1000 / 30;  // the voices' picture, at most this often
const kTimeEveryMs = 250;          // the elapsed time is looked at this often

// A module's order (255: not started) and row.
function placeText(order, row, orders) {
  return order > 127 ? 'starting…' : `order ${String(order).padStart(3, '0')} of ${orders}, row ${String(row).padStart(2, '0')}`;
}

export class Runner {
  constructor({ M, sound, clock, screens, voiceView, readouts }) {
    Object.assign(this, { M, sound, clock, screens, voiceView, readouts });
    this.rate = M._web_sound_rate();
    this.running = false;  // spans are being run
    this.posted = 0;       // input frames handed to the worklet in this run
    this.consumed = 0;     // input frames it has played, as it last said
    this.current = null;   // what plays: { title, credits, lengthMs, orders, startMs, endMs, status, statusOptions }
    this.ticker = null;
    this.starts = 0;       // each start counts, so that one still waiting gives up once a later one has begun
  }

  // A report from the worklet: it has played this far.
  report(m) {
    this.consumed = m.consumed;
    this.clock.report(m);
    this.feed();
  }

  // Runs the program as far as the worklet needs, hands over the new sound.
  feed() {
    if (!this.running) return;
    const M = this.M;
    const want = kLeadSeconds * this.rate - (this.posted - this.consumed);
    if (want > 0) {
      const began = performance.now();
      M._web_run(Math.min(kLongestSpanMs, (want / this.rate) * 1000));
      page.runMs += performance.now() - began;
      ++page.spans;
      this.takeSound();
      page.emulatedMs = M._web_now_ms();
      this.clock.anchor(this.posted, page.emulatedMs);
      if (!M._web_running()) this.finish();
    }
    this.screens.schedule();
  }

  takeSound() {
    const M = this.M, frames = M._web_sound_frames();
    if (frames === 0) return;
    const from = M._web_sound_data() >> 1;
    this.sound.post(M.HEAP16.slice(from, from + 2 * frames));  // the worklet scales them
    M._web_sound_taken();
    this.posted += frames;
  }

  // The time, the progress and a module's place and voices, as heard.
  tick() {
    this.ticker = null;
    const c = this.current;
    if (!c) return;
    const heard = this.clock.heardMs(performance.now() + kVsyncMs / 2);
    if (heard !== null) {
      const over = page.state === 'ended' && heard >= c.endMs;
      const done = over && !page.stopped && page.exitCode === 0;
      this.readouts.setTime(Math.min(heard, c.endMs ?? Infinity) - c.startMs, c.lengthMs, done);
      if (page.mode === 'module' && page.state === 'playing') {
        const place = () => placeText(this.M._web_song_order(), this.M._web_song_row(), c.orders);
        this.voiceView.hear(heard, () => `${this.readouts.time.textContent}   ${place()}`);
        this.readouts.setPlace(place());
      }
      if (over) return;  // the last sound has been heard
    }
    if (page.state === 'paused') return;
    this.ticker = setTimeout(() => this.tick(), page.mode === 'module' ? kVoicesEveryMs : kTimeEveryMs);
  }
  startTicking() {
    clearTimeout(this.ticker);
    this.tick();
  }

  begin(mode, what) {
    const M = this.M;
    page.mode = mode;
    page.state = 'playing';
    page.exitCode = null;
    page.spans = 0;
    page.runMs = 0;
    page.stopped = false;
    this.posted = 0;
    this.consumed = 0;
    this.sound.flush();
    const status = what.status + (this.sound.rateNote ? ` ${this.sound.rateNote}` : '');
    this.current = { ...what, status, startMs: what.startMs ?? M._web_now_ms(), endMs: null };
    this.readouts.setPlaying(this.current);
    this.readouts.setStatus(status, what.statusOptions);
    this.clock.restart(this.current.startMs);
    this.running = true;
    this.onChange();
    if (mode === 'show') this.screens.start();
    this.feed();
    this.startTicking();
  }

  // Whatever runs is dropped with its machine when the next one starts; its queued sound fades out.
  stopCurrent() {
    this.running = false;
    this.screens.stop();
    this.sound.fadeOut();
  }

  // endMs: where the time stops, the program's end unless the visitor stopped it earlier.
  finish(endMs = this.M._web_now_ms()) {
    const M = this.M;
    this.running = false;
    this.sound.ended();
    page.exitCode = M._web_exit_code();
    page.state = 'ended';
    this.current.endMs = endMs;
    // Once the last sound has played the device rests until the next start.
    setTimeout(() => { if (!this.running && page.state !== 'paused') this.sound.rest(); }, 1000 * (kLeadSeconds + 0.5));
    const said = page.messages.join('\n');
    const code = `exit code ${page.exitCode}${said ? ': ' + said : ''}`;
    const what = page.mode === 'show' ? 'show' : 'module';
    if (page.stopped) this.readouts.setStatus('Stopped.', { details: code });
    else if (page.exitCode === 0) this.readouts.setStatus(what === 'show' ? 'The show has ended.' : 'The module has played.', { details: code });
    else this.readouts.setStatus(`The ${what} stopped on an error.`, { error: true, details: code });
    this.readouts.clearPlace();
    this.onChange();
    this.startTicking();
  }

  async startShow() {
    ++this.starts;
    this.stopCurrent();
    if (!await this.openSound()) return;
    this.readouts.clearPlace();
    page.messages = [];
    this.M._web_start_show();
    this.begin('show', { title: 'brontile', credits: this.readouts.showCredits, lengthMs: page.showMs, status: 'Playing the show.' });
  }

  // The audio device, at the rate the address asks for; false, with the
  // browser's reason on the status line, when there is none to play on.
  async openSound() {
    try {
      await this.sound.open(new URLSearchParams(location.search).get('rate'));
      return true;
    } catch (e) {
      this.readouts.setStatus('This browser gives the page no sound to play on.', { error: true, details: String(e) });
      return false;
    }
  }

  async pause() {
    if (page.state !== 'playing') return;
    this.running = false;
    page.state = 'paused';
    this.onChange();
    this.readouts.setStatus('Paused.');
    this.clock.forgetReports();
    await this.sound.fadeOut();
    // The device rests while paused, unless a resume came during the fade.
    if (page.state === 'paused') await this.sound.rest();
  }

  async resume() {
    if (page.state !== 'paused') return;
    page.state = 'playing';
    this.onChange();
    this.readouts.setStatus(this.current.status, this.current.statusOptions);
    if (!await this.openSound()) {
      page.state = 'paused';
      this.onChange();
      return;
    }
    this.sound.fadeIn();
    this.running = true;
    this.feed();
    this.startTicking();
  }

  // The program ends as at Escape in the window; its queued sound fades out
  // and its last screen shows at once.
  stop() {
    if (page.state !== 'playing' && page.state !== 'paused') return;
    page.stopped = true;
    const heard = this.clock.heardMs(performance.now());
    this.sound.fadeOut();
    this.M._web_quit();
    while (this.M._web_running()) this.M._web_run(10);
    this.M._web_sound_taken();
    this.finish(heard ?? this.M._web_now_ms());
    if (page.mode === 'show') this.screens.drawNow();
    this.screens.stop();
  }

  togglePause() {
    if (page.state === 'playing') this.pause();
    else if (page.state === 'paused') this.resume();
    else if (page.state === 'ready' || page.state === 'ended') this.startShow();
  }

  // Set by the controls: the buttons follow the state.
  onChange() {}
}
