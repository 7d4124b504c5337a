// What the page is doing, in one object that every part reads and that
// tests see as window.brontile.
export const page = {
  state: 'loading',   // loading, failed, ready, playing, paused, ended
  mode: null,         // 'show' or 'module'
  exitCode: null,
  stopped: false,     // the visitor ended the run
  underruns: 0,
  spans: 0,
  runMs: 0,           // host time spent inside the program's spans
  emulatedMs: 0,      // the moment the program has reached
  draws: 0,
  voiceDraws: 0,      // pictures of the voices drawn
  lastFrameRetrace: -1,
  messages: [],       // what the program said on stderr in this run
  lastError: null,    // the last refusal's words
  syncLog: null,      // set to [] to log every draw with the clocks behind it
};
window.brontile = page;
