// The page: a player for the show and for modules the visitor picks or
// drops. The virtual PC runs in spans asked for by the sound worklet's
// reports, so the emulated clock follows the audio device and runs a little
// ahead of it; each changed screen waits in the machine until the sound the
// visitor hears reaches its moment, and only then is drawn. Nothing wakes
// the page but the worklet's reports and screens falling due.
// window.brontile exposes the state and a few hooks for tests.
'use strict';

(() => {
  const kLeadSeconds = 0.3;     // sound kept queued ahead of the device: a busy host's stalls stay inaudible
  const kLongestSpanMs = 100;   // a span never runs further at once
  const kMeasureStepMs = 1000;  // a module's duration pass runs an emulated second at a time,
  const kMeasureSliceMs = 30;   // for at most this long before the page has its turn
  const kTapSeconds = 20;
  const kVsyncMs = 1000 / 60;   // a canvas drawn now is seen at the next refresh, half of this later on average
  const kClockReports = 32;     // reports that stand for the context's clock

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const context2d = canvas.getContext('2d', { alpha: false });
  const screenBox = $('screen-box');
  const startButton = $('start');
  const playButton = $('play');
  const stopButton = $('stop');
  const muteButton = $('mute');
  const volumeSlider = $('volume');
  const fullscreenButton = $('fullscreen');
  const timeLine = $('time');
  const progressBar = $('progress');
  const titleLine = $('title');
  const creditsLine = $('credits');
  const statusLine = $('status');
  const detailsLine = $('details');
  const positionLine = $('position');
  const fileInput = $('file');
  const kShowCredits = creditsLine.textContent;

  const page = {
    state: 'loading',   // loading, ready, playing, paused, ended
    mode: null,         // 'show' or 'module'
    exitCode: null,
    underruns: 0,
    spans: 0,
    runMs: 0,           // host time spent inside the program's spans
    draws: 0,
    lastFrameRetrace: -1,
    messages: [],       // what the program said on stderr in this run
    syncLog: null,      // set to [] to log every draw with the clocks behind it
  };
  window.brontile = page;

  let M = null;          // the Emscripten module
  let audio = null;      // { context, node, gain }
  let showMs = 0;        // the show's length
  let posted = 0;        // input frames handed to the worklet in this run
  let consumed = 0;      // input frames it has played, as it last said
  let running = false;   // spans are being run
  let held = null;       // a test's hold not yet reached: { resolve }
  let tapWaiter = null;
  let pauseWaiter = null;
  let current = null;    // what plays: { title, credits, lengthMs, orders, startMs, status, statusOptions }

  // --- words on the page ----------------------------------------------------
  function setStatus(text, { error = false, details = '' } = {}) {
    statusLine.textContent = text;
    statusLine.classList.toggle('error', error);
    detailsLine.textContent = details;
    detailsLine.parentElement.hidden = details === '';
  }
  function setPlaying(what) {
    current = what;
    titleLine.textContent = what ? what.title : 'brontile';
    creditsLine.textContent = what ? what.credits : kShowCredits;
  }

  function clockText(ms) {
    const s = Math.max(0, Math.floor(ms / 1000));
    return `${Math.floor(s / 60)}:${String(s % 60).padStart(2, '0')}`;
  }

  function updateControls() {
    const busy = page.state === 'playing' || page.state === 'paused';
    playButton.textContent = page.state === 'playing' ? 'Pause' : page.state === 'paused' ? 'Resume' : 'Start the show';
    playButton.disabled = page.state === 'loading';
    stopButton.disabled = !busy;
    startButton.hidden = busy;
    if (page.state === 'ended') startButton.textContent = 'Start the show again';
  }

  // --- loading, with progress --------------------------------------------------
  // Each file counts for an equal share until its size is known.
  const loads = [];
  async function fetchCounting(url) {
    const load = { loaded: 0, total: 0 };
    loads.push(load);
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
    load.total = Number(response.headers.get('Content-Length')) || 0;
    const reader = response.body.getReader();
    const parts = [];
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      load.loaded += value.length;
      showLoading();
    }
    load.total = load.loaded;
    const bytes = new Uint8Array(load.loaded);
    let at = 0;
    for (const p of parts) { bytes.set(p, at); at += p.length; }
    return bytes.buffer;
  }
  function showLoading() {
    const share = loads.reduce((sum, l) => sum + (l.total ? Math.min(1, l.loaded / l.total) : 0), 0) / loads.length;
    startButton.textContent = `Loading… ${Math.floor(100 * share)} %`;
  }
  setStatus('Loading the player…');
  Promise.all([fetchCounting('brontile.wasm'), fetchCounting('brontile.data'),
               fetch('show.json').then((r) => r.json())])
    .then(([wasmBinary, data, show]) => {
      showMs = show.showMs;
      return createBrontile({
        wasmBinary,
        getPreloadedPackage: () => data,
        print: (text) => console.log(text),
        printErr: (text) => { page.messages.push(text); },
      });
    })
    .then((module) => {
      M = module;
      M.FS.mkdir('/drop');
      page.state = 'ready';
      startButton.textContent = 'Start the show';
      startButton.disabled = false;
      updateControls();
      setStatus('Ready: start the show, or play a module of your own.');
    })
    .catch((e) => {
      startButton.textContent = 'Not loaded';
      setStatus('The player could not be loaded. Reload the page to try again.', { error: true, details: String(e) });
    });

  // --- sound --------------------------------------------------------------------
  // A browser lets a page start sound only after the visitor has clicked or
  // typed on it (a dropped file is neither).
  async function resumeAudio(context) {
    if (context.state === 'running') return;
    if (navigator.userActivation && !navigator.userActivation.hasBeenActive) {
      setStatus('Click or press a key on the page to let it play sound.');
      await new Promise((resolve) => {
        const go = () => {
          document.removeEventListener('pointerdown', go);
          document.removeEventListener('keydown', go);
          resolve();
        };
        document.addEventListener('pointerdown', go);
        document.addEventListener('keydown', go);
      });
    }
    await context.resume();
  }

  async function openAudio() {
    if (audio) {
      await resumeAudio(audio.context);
      return;
    }
    // The device's own rate (48,000 Hz on most machines), or the one the
    // address asks for (?rate=48000): the worklet resamples.
    const asked = Number(new URLSearchParams(location.search).get('rate'));
    const context = asked ? new AudioContext({ sampleRate: asked }) : new AudioContext();
    await context.audioWorklet.addModule('sound_worklet.js');
    const node = new AudioWorkletNode(context, 'card-output', {
      numberOfInputs: 0,
      outputChannelCount: [2],
      processorOptions: { inputRate: M._web_sound_rate(), tapSeconds: kTapSeconds },
    });
    const gain = new GainNode(context);
    node.connect(gain).connect(context.destination);
    node.port.onmessage = (e) => fromWorklet(e.data);
    audio = { context, node, gain };
    applyVolume();
    await resumeAudio(context);
  }

  function fromWorklet(m) {
    if (m.tap) {
      if (tapWaiter) tapWaiter(m);
      tapWaiter = null;
    } else if (m.paused) {
      if (pauseWaiter) pauseWaiter();
      pauseWaiter = null;
    } else {
      consumed = m.consumed;
      page.underruns = m.underruns;
      clock.report(m);
      feed();
    }
  }

  function applyVolume() {
    const level = muteButton.getAttribute('aria-pressed') === 'true' ? 0 : volumeSlider.value / 100;
    muteButton.textContent = level === 0 ? 'Unmute' : 'Mute';
    if (audio) audio.gain.gain.setTargetAtTime(level * level, audio.context.currentTime, 0.01);
  }

  // --- the moment heard -----------------------------------------------------------
  // The worklet says how far it had played at a frame of the context's clock;
  // each span's end ties the sound posted so far to the emulated clock. The
  // moment heard at host time p is the context's clock then, less the
  // latencies between the context and the listener, carried back through both.
  const clock = {
    reports: [],   // { ctx: seconds, perf: ms, consumed: input frames }
    anchors: [],   // { frame: input frames posted, ms: emulated ms at that frame }
    reset() { this.reports = []; },
    restart(ms) {
      this.reports = [];
      this.anchors = [{ frame: 0, ms }];
    },
    report(m) {
      this.reports.push({ ctx: m.frame / audio.context.sampleRate, perf: performance.now(), consumed: m.consumed });
      if (this.reports.length > kClockReports) this.reports.shift();
      if (page.syncLog) page.syncLog.push({ report: this.reports[this.reports.length - 1] });
    },
    anchor(frame, ms) {
      this.anchors.push({ frame, ms });
      if (page.syncLog) page.syncLog.push({ anchor: { frame, ms } });
    },
    latency() { return (audio.context.baseLatency || 0) + (audio.context.outputLatency || 0); },
    // Emulated ms heard at host time p; null while the clock is not known.
    heardMs(p) {
      const n = this.reports.length;
      if (n === 0) return null;
      // A report's trip here only delays it: the least delayed tells the clock best.
      let lead = -Infinity;
      for (const r of this.reports) lead = Math.max(lead, r.ctx - r.perf / 1000);
      const last = this.reports[n - 1];
      const heardCtx = p / 1000 + lead - this.latency();
      const frame = last.consumed + (heardCtx - last.ctx) * M._web_sound_rate();
      return this.frameMs(frame);
    },
    frameMs(frame) {
      const a = this.anchors;
      while (a.length > 2 && a[1].frame < frame - M._web_sound_rate()) a.shift();
      let i = a.findIndex((x) => x.frame >= frame);
      if (i < 0) i = a.length - 1;
      return a[i].ms - (a[i].frame - frame) * 1000 / M._web_sound_rate();
    },
  };

  // --- running the program -----------------------------------------------------------
  // Runs the program as far as the worklet needs, hands over the new sound.
  function feed() {
    if (!running || !M) return;
    const rate = M._web_sound_rate();
    const want = kLeadSeconds * rate - (posted - consumed);
    if (want > 0) {
      const began = performance.now();
      M._web_run(Math.min(kLongestSpanMs, (want / rate) * 1000));
      page.runMs += performance.now() - began;
      ++page.spans;
      takeSound();
      page.emulatedMs = M._web_now_ms();
      clock.anchor(posted, page.emulatedMs);
      if (!M._web_running()) finish();
    }
    scheduleDraw();
    showProgress();
  }

  function takeSound() {
    const frames = M._web_sound_frames();
    if (frames === 0) return;
    const from = M._web_sound_data() >> 1;
    const samples = M.HEAP16.slice(from, from + 2 * frames);  // the worklet scales them
    M._web_sound_taken();
    posted += frames;
    audio.node.port.postMessage({ samples }, [samples.buffer]);
  }

  // --- screens -------------------------------------------------------------------
  // The page sleeps until the next queued screen falls due and draws it then:
  // the newest screen whose moment the listener will have heard when the
  // canvas is next shown. No animation frames: a timer costs the browser
  // less, and the canvas still reaches the screen at the next refresh.
  let drawTimer = null;
  let lastDrawAt = -Infinity;
  function scheduleDraw() {
    if (drawTimer !== null || !M) return;
    const next = M._web_next_frame_ms();
    if (next < 0) return;
    const now = clock.heardMs(performance.now() + kVsyncMs / 2);
    if (now === null) return;  // the next report calls again
    // Two draws within one refresh would show only the second.
    drawTimer = setTimeout(drawDue, Math.max(0, next - now, lastDrawAt + kVsyncMs - performance.now()));
  }
  function drawDue() {
    drawTimer = null;
    const seenAt = performance.now() + kVsyncMs / 2;
    const heardThen = clock.heardMs(seenAt);
    if (heardThen !== null && M._web_take_frame(heardThen)) {
      putFrame();
      lastDrawAt = performance.now();
      if (page.syncLog) {
        const out = audio.context.getOutputTimestamp();
        page.syncLog.push({ draw: { retrace: page.lastFrameRetrace, frameMs: M._web_frame_ms(), seenAt, heardMs: heardThen,
                                    latency: clock.latency(), out: { contextTime: out.contextTime, performanceTime: out.performanceTime } } });
      }
    }
    if (running || page.state === 'ended') scheduleDraw();
  }
  function drawNow() {
    if (M._web_take_frame(Infinity)) putFrame();
  }
  function putFrame() {
    const w = M._web_frame_width(), h = M._web_frame_height();
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
    // Straight from the wasm heap: putImageData copies it once.
    const pixels = new Uint8ClampedArray(M.HEAPU8.buffer, M._web_frame_data(), w * h * 4);
    context2d.putImageData(new ImageData(pixels, w, h), 0, 0);
    page.lastFrameRetrace = M._web_frame_retrace();
    ++page.draws;
    if (held && page.lastFrameRetrace === held.retrace) {
      held.resolve();
      held = null;
    }
  }

  // --- time and place ------------------------------------------------------------------
  // Time and progress change once a second: a progress bar redrawn at every
  // span costs the browser more than the whole virtual PC.
  function showProgress() {
    if (!current) return;
    const heardNow = page.state === 'ended' ? page.emulatedMs : clock.heardMs(performance.now());
    if (heardNow !== null) {
      const elapsed = Math.max(0, heardNow - current.startMs);
      const text = current.lengthMs ? `${clockText(elapsed)} / ${clockText(current.lengthMs)}` : clockText(elapsed);
      if (timeLine.textContent !== text) {
        timeLine.textContent = text;
        const done = page.state === 'ended' && !page.stopped && page.exitCode === 0;
        const fraction = done ? 1 : current.lengthMs ? elapsed / current.lengthMs : 0;
        progressBar.value = Math.round(1000 * Math.min(1, fraction));
      }
    }
    // The song's place as the listener hears it: the last row the program
    // marked by the moment heard now.
    if (page.mode === 'module' && running) {
      if (heardNow !== null) M._web_hear_place(heardNow);
      const order = M._web_song_order(), row = M._web_song_row();
      page.order = order;
      page.row = row;
      // Before the first row the player's position is not yet a place in the song.
      const place = order > 127 ? 'starting…' :
        `order ${String(order).padStart(3, '0')} of ${current.orders}, row ${String(row).padStart(2, '0')}`;
      if (positionLine.textContent !== place) positionLine.textContent = place;
    }
  }

  // --- start, pause, stop ---------------------------------------------------------------------
  function begin(mode, what) {
    page.mode = mode;
    page.state = 'playing';
    page.exitCode = null;
    page.spans = 0;
    page.runMs = 0;
    page.stopped = false;
    posted = 0;
    consumed = 0;
    audio.node.port.postMessage({ flush: true });
    setPlaying({ ...what, startMs: M._web_now_ms() });
    clock.restart(M._web_now_ms());
    setStatus(what.status, what.statusOptions);
    running = true;
    startButton.hidden = true;
    updateControls();
    feed();
  }

  // Whatever runs is dropped with its machine when the next one starts;
  // its queued sound fades out.
  function stopCurrent() {
    running = false;
    if (audio) audio.node.port.postMessage({ pause: true });
  }

  function finish() {
    running = false;
    audio.node.port.postMessage({ ended: true });
    // Once the last sound has played the device rests until the next start.
    setTimeout(() => { if (!running && page.state !== 'paused') audio.context.suspend(); }, 1000 * (kLeadSeconds + 0.5));
    page.exitCode = M._web_exit_code();
    page.state = 'ended';
    const said = page.messages.join('\n');
    const code = `exit code ${page.exitCode}${said ? ': ' + said : ''}`;
    if (page.stopped) setStatus('Stopped.', { details: code });
    else if (page.exitCode === 0) setStatus(page.mode === 'show' ? 'The show has ended.' : 'The module has played.', { details: code });
    else setStatus(page.mode === 'show' ? 'The show stopped on an error.' : 'The module stopped on an error.',
                   { error: true, details: code });
    positionLine.textContent = '';
    updateControls();
    showProgress();
  }

  // Each start counts, so that a start still waiting on an await gives up
  // once a later one has begun.
  let starts = 0;

  async function startShow() {
    if (!M) return;
    ++starts;
    stopCurrent();
    await openAudio();
    positionLine.textContent = '';
    M._web_start_show();
    begin('show', { title: 'brontile', credits: kShowCredits, lengthMs: showMs, status: 'Playing the show.' });
  }

  async function pause() {
    if (page.state !== 'playing') return;
    running = false;
    page.state = 'paused';
    updateControls();
    setStatus('Paused.');
    clock.reset();
    const faded = new Promise((resolve) => { pauseWaiter = resolve; });
    audio.node.port.postMessage({ pause: true });
    await faded;
    // The device rests while paused, unless a resume came during the fade.
    if (page.state === 'paused') await audio.context.suspend();
  }

  async function resume() {
    if (page.state !== 'paused') return;
    page.state = 'playing';
    updateControls();
    setStatus(current.status, current.statusOptions);
    await resumeAudio(audio.context);
    audio.node.port.postMessage({ resume: true });
    running = true;
    feed();
  }

  // The program ends as at Escape in the window; its queued sound fades out
  // and its last screen shows at once.
  function stop() {
    if (page.state !== 'playing' && page.state !== 'paused') return;
    page.stopped = true;
    audio.node.port.postMessage({ pause: true });
    M._web_quit();
    while (M._web_running()) M._web_run(10);
    M._web_sound_taken();
    finish();
    drawNow();
  }

  function togglePause() {
    if (page.state === 'playing') pause();
    else if (page.state === 'paused') resume();
    else if (page.state === 'ready' || page.state === 'ended') startShow();
  }

  // --- fullscreen: the screen at 4:3, in whole multiples of 320 x 240 when they fit -------------
  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (screenBox.requestFullscreen) screenBox.requestFullscreen().catch(() => {});
  }
  function fitScreen() {
    if (document.fullscreenElement !== screenBox) {
      canvas.style.width = canvas.style.height = '';
      return;
    }
    const w = innerWidth, h = innerHeight;
    const whole = Math.floor(Math.min(w / 320, h / 240));
    const width = whole >= 1 ? 320 * whole : Math.min(w, (h * 4) / 3);
    canvas.style.width = `${width}px`;
    canvas.style.height = `${(width * 3) / 4}px`;
  }
  document.addEventListener('fullscreenchange', fitScreen);
  addEventListener('resize', fitScreen);

  // --- a module of the visitor's ------------------------------------------------------------------
  // What the file is, by the module check modplay uses (one C++ call): a
  // refusal in its words, or the module's title, format, a warning for
  // sample data the file lacks, and modplay's description of it.
  function examine(path) {
    const plays = M.ccall('web_check_module', 'number', ['string'], [path]);
    const text = (part) => M.UTF8ToString(part());
    if (!plays) return { refusal: text(M._web_check_refusal) };
    return { title: text(M._web_check_title).trim(), format: text(M._web_check_format),
             warning: text(M._web_check_warning), info: text(M._web_check_info), orders: M._web_check_orders() };
  }

  // What plays goes on while a file is refused by the check; modplay's own
  // verdict (DOS memory) comes from its program's first spans.
  async function playFile(file) {
    if (!M) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    const name = (file.name.replace(/[^A-Za-z0-9._-]/g, '_') || 'module.mod').slice(0, 200);
    M.FS.writeFile('/drop/' + name, bytes);
    const facts = examine('/drop/' + name);
    if (facts.refusal) {
      M.FS.unlink('/drop/' + name);
      refuse(`${file.name} was not played: ${facts.refusal}.`, '');
      return;
    }
    const start = ++starts;
    stopCurrent();
    await openAudio();
    if (start !== starts) return;
    positionLine.textContent = '';
    page.messages = [];
    M.ccall('web_start_module', null, ['string'], [name]);
    // The duration pass, in slices that leave the page free between them.
    const measureBegan = performance.now();
    while (M._web_measuring()) {
      const sliceBegan = performance.now();
      while (M._web_measuring() && performance.now() - sliceBegan < kMeasureSliceMs) M._web_measure(kMeasureStepMs);
      if (M._web_measuring()) await new Promise((resolve) => setTimeout(resolve, 0));
      if (start !== starts) return;
    }
    page.lengthPassMs = performance.now() - measureBegan;
    page.moduleLengthMs = M._web_module_length_ms();
    for (let i = 0; i < 200 && M._web_running() && !M._web_module_started(); ++i) M._web_run(10);
    M._web_sound_taken();
    M.FS.unlink('/drop/' + name);
    if (!M._web_running()) {
      const said = page.messages.join(' ');
      page.state = page.state === 'ready' ? 'ready' : 'ended';
      page.mode = 'module';
      setPlaying(null);
      updateControls();
      timeLine.textContent = '0:00';
      progressBar.value = 0;
      refuse(`${file.name} was not played: ${modplaysWords(said)}`, `exit code ${M._web_exit_code()}: ${said}`);
      return;
    }
    const title = facts.title || file.name;
    const ignored = facts.info.split('\n').filter((l) => / ignored by this player; /.test(l)).map((l) => l.split(':')[0]);
    const warning = facts.warning ? ` ${facts.warning[0].toUpperCase()}${facts.warning.slice(1)}.` : '';
    begin('module', {
      title, credits: `${file.name}: ${facts.format}`, lengthMs: page.moduleLengthMs, orders: facts.orders,
      status: `Playing ${title}.${warning}${ignored.length ? ` This player ignores ${ignored.join(', ')}.` : ''}`,
      statusOptions: { error: warning !== '', details: facts.info.trim() },
    });
  }

  function refuse(words, details) {
    page.lastError = words;
    setStatus(words, { error: true, details });
  }

  // modplay's message without its name and the page's folder.
  function modplaysWords(said) {
    return said.replace(/^modplay: /, '').replace(/\/drop\/\S+ /, 'it ').trim() || 'the player could not load it.';
  }

  // --- controls -----------------------------------------------------------------------------------
  startButton.addEventListener('click', startShow);
  playButton.addEventListener('click', togglePause);
  stopButton.addEventListener('click', stop);
  fullscreenButton.addEventListener('click', toggleFullscreen);
  canvas.addEventListener('click', () => { if (page.state === 'playing' || page.state === 'paused') togglePause(); });
  muteButton.addEventListener('click', () => {
    muteButton.setAttribute('aria-pressed', muteButton.getAttribute('aria-pressed') === 'true' ? 'false' : 'true');
    applyVolume();
  });
  volumeSlider.addEventListener('input', applyVolume);

  document.addEventListener('keydown', (e) => {
    if (e.ctrlKey || e.altKey || e.metaKey || e.target instanceof HTMLInputElement && e.target.type !== 'range') return;
    if (e.key === ' ') togglePause();
    else if (e.key === 'f' || e.key === 'F') toggleFullscreen();
    else if (e.key === 'm' || e.key === 'M') muteButton.click();
    else if (e.key === 'Escape') stop();
    else return;
    e.preventDefault();
  });
  // A focused button would take the Space as a click of its own.
  document.addEventListener('keyup', (e) => { if (e.key === ' ') e.preventDefault(); });

  fileInput.addEventListener('change', () => {
    if (fileInput.files.length) playFile(fileInput.files[0]);
    fileInput.value = '';
  });
  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    if (e.dataTransfer.files.length) playFile(e.dataTransfer.files[0]);
  });

  // --- hooks for tests ------------------------------------------------------------------------------
  // Resolves once the frame of retrace n is on the canvas, where it stays,
  // while the program and its sound go on, until release().
  page.holdAtRetrace = (n) => new Promise((resolve) => {
    held = { resolve, retrace: n };
    M._web_hold_at_retrace(n);
  });
  page.release = () => {
    held = null;
    M._web_release();
  };
  page.canvasPixels = () => {
    const d = context2d.getImageData(0, 0, canvas.width, canvas.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode(...d.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, rgba: btoa(s) };
  };
  // What the worklet has played since the run began (or since tapFromNow),
  // as base64 of interleaved 16-bit stereo at the context's rate.
  page.tapFromNow = () => audio.node.port.postMessage({ tapFromNow: true });
  page.tap = () => new Promise((resolve) => {
    tapWaiter = (m) => {
      const pcm = new Int16Array(m.tap.length);
      for (let i = 0; i < pcm.length; ++i) pcm[i] = Math.max(-32768, Math.min(32767, Math.round(m.tap[i] * 32768)));
      const bytes = new Uint8Array(pcm.buffer);
      let s = '';
      for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      resolve({ rate: m.rate, pcm: btoa(s), pausedAt: m.pausedAt });
    };
    audio.node.port.postMessage({ tap: true });
  });
  page.audio = () => ({ state: audio.context.state, gain: audio.gain.gain.value });
})();
