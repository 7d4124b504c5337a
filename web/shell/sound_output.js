// The audio device: an AudioContext at the device's rate (or the one the
// address asks for, ?rate=48000), the worklet that plays the card's output
// at that rate, and a gain for mute and volume. A browser lets a page start
// sound only after the visitor has clicked or typed on it (a dropped file
// is neither).
import { page } from './state.js';

// The browser's work on the device's side is done a block at a time: large
// blocks wake it less often. The screens' timing takes the latency into
// account, so only pause and resume feel it.
const kContextOptions = { latencyHint: 'playback', renderSizeHint: 1024 };

export class SoundOutput {
  constructor(inputRate, onReport) {
    this.inputRate = inputRate;
    this.onReport = onReport;
    this.context = null;
    this.node = null;
    this.gain = null;
    this.rateNote = '';       // why the asked rate was not used, empty when it was
    this.level = 1;
    this.keptTap = 0;         // seconds a test asked the tap to keep
    this.pauseWaiter = null;
    this.tapWaiter = null;
  }

  async open(askedRate) {
    if (!this.context) this.create(askedRate);
    await this.allowed();
    if (!this.node) {
      await this.context.audioWorklet.addModule('sound_worklet.js');
      this.node = new AudioWorkletNode(this.context, 'card-output', {
        numberOfInputs: 0,
        outputChannelCount: [2],
        processorOptions: { inputRate: this.inputRate },
      });
      this.gain = new GainNode(this.context);
      this.node.connect(this.gain).connect(this.context.destination);
      this.node.port.onmessage = (e) => this.fromWorklet(e.data);
      if (this.keptTap) this.keepTap(this.keptTap);
      this.setLevel(this.level);
    }
    await this.context.resume();
  }

  // A rate the browser refuses (or no number at all) leaves the device's own, and says why.
  create(askedRate) {
    if (askedRate !== null) {
      const rate = Number(askedRate);
      try {
        if (!Number.isInteger(rate)) throw new Error('it is not a whole number of hertz');
        this.context = new AudioContext({ ...kContextOptions, sampleRate: rate });
        return;
      } catch (e) {
        this.context = new AudioContext(kContextOptions);
        const why = e.message.replace(/\.$/, '');
        this.rateNote = `The address asks for ?rate=${askedRate}, which this browser cannot play (${why}): ` +
          `the device's ${this.context.sampleRate.toLocaleString('en')} Hz instead.`;
        return;
      }
    }
    this.context = new AudioContext(kContextOptions);
  }

  async allowed() {
    if (this.context.state === 'running' || !navigator.userActivation || navigator.userActivation.hasBeenActive) return;
    page.waitingForGesture = true;
    await new Promise((resolve) => {
      const go = () => {
        document.removeEventListener('pointerdown', go);
        document.removeEventListener('keydown', go);
        resolve();
      };
      document.addEventListener('pointerdown', go);
      document.addEventListener('keydown', go);
    });
    page.waitingForGesture = false;
  }

  fromWorklet(m) {
    if (m.tap) {
      if (this.tapWaiter) this.tapWaiter(m);
      this.tapWaiter = null;
    } else if (m.paused) {
      if (this.pauseWaiter) this.pauseWaiter();
      this.pauseWaiter = null;
    } else {
      page.underruns = m.underruns;
      this.onReport(m);
    }
  }

  post(samples) { this.node.port.postMessage({ samples }, [samples.buffer]); }
  // A new run: what was queued goes, the fade is undone.
  flush() { this.node.port.postMessage({ flush: true }); }
  // The run has ended: the sound running dry is its end, not an underrun.
  ended() { this.node.port.postMessage({ ended: true }); }
  // Fades out; resolves once silent.
  fadeOut() {
    if (!this.node) return Promise.resolve();
    const faded = new Promise((resolve) => { this.pauseWaiter = resolve; });
    this.node.port.postMessage({ pause: true });
    return faded;
  }
  fadeIn() { this.node.port.postMessage({ resume: true }); }
  rest() { return this.context.suspend(); }

  setLevel(level) {
    this.level = level;
    if (this.gain) this.gain.gain.setTargetAtTime(level * level, this.context.currentTime, 0.01);
  }

  // For tests: keep what plays from the next start on, up to `seconds`.
  keepTap(seconds) {
    this.keptTap = seconds;
    if (this.node) this.node.port.postMessage({ keepTap: seconds });
  }
  tapFromNow() { this.node.port.postMessage({ tapFromNow: true }); }
  tap() {
    return new Promise((resolve) => {
      this.tapWaiter = resolve;
      this.node.port.postMessage({ tap: true });
    });
  }
}
