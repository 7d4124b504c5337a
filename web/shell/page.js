// The page: one click starts the show; a module picked or dropped plays
// through the same card. The virtual PC runs in spans asked for by the sound
// worklet's reports, so the emulated clock follows the audio device; frames
// are drawn on animation frames. window.brontile exposes the state and a few
// hooks for tests.
'use strict';

(() => {
  const kLeadSeconds = 0.3;    // sound kept queued ahead of the device: a busy host's stalls stay inaudible
  const kLongestSpanMs = 50;   // a span never runs further at once
  const kTapSeconds = 20;

  const canvas = document.getElementById('screen');
  const context2d = canvas.getContext('2d');
  const startButton = document.getElementById('start');
  const statusLine = document.getElementById('status');
  const positionLine = document.getElementById('position');
  const messageLine = document.getElementById('message');
  const fileInput = document.getElementById('file');

  const page = {
    state: 'loading',   // loading, ready, show, module, ended
    mode: null,         // 'show' or 'module'
    exitCode: null,
    underruns: 0,
    spans: 0,
    runMs: 0,           // host time spent inside the program's spans
    lastFrameRetrace: -1,
    loadMs: null,
    messages: [],       // what the program said on stderr in this run
  };
  window.brontile = page;
  const loadStart = performance.now();

  let M = null;          // the Emscripten module
  let audio = null;      // { context, node }
  let posted = 0;        // input frames handed to the worklet in this run
  let consumed = 0;      // input frames it has played, as it last said
  let running = false;
  let held = null;       // a test's hold not yet reached: { resolve }
  let tapWaiter = null;

  function setStatus(text) { statusLine.textContent = text; }
  function setMessage(text, error) {
    messageLine.textContent = text;
    messageLine.classList.toggle('error', !!error);
  }

  createBrontile({
    print: (text) => console.log(text),
    printErr: (text) => { page.messages.push(text); },
  }).then((module) => {
    M = module;
    M.FS.mkdir('/drop');
    page.loadMs = performance.now() - loadStart;
    page.state = 'ready';
    startButton.textContent = 'Start the show';
    startButton.disabled = false;
    setStatus('Ready.');
  });

  async function openAudio() {
    if (audio) {
      if (audio.context.state !== 'running') await audio.context.resume();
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
    node.connect(context.destination);
    node.port.onmessage = (e) => {
      const m = e.data;
      if (m.tap) {
        if (tapWaiter) tapWaiter(m);
        tapWaiter = null;
        return;
      }
      consumed = m.consumed;
      page.underruns = m.underruns;
      feed();
    };
    audio = { context, node };
    if (context.state !== 'running') await context.resume();
  }

  // Runs the program as far as the worklet needs, hands over the new sound.
  function feed() {
    if (!running || !M) return;
    const rate = M._web_sound_rate();
    const want = kLeadSeconds * rate - (posted - consumed);
    if (want <= 0) return;
    const ms = Math.min(kLongestSpanMs, (want / rate) * 1000);
    const began = performance.now();
    M._web_run(ms);
    page.runMs += performance.now() - began;
    const still = M._web_running();
    if (M._web_frame_fresh() || songPosition() !== shownPosition) scheduleDraw();
    ++page.spans;
    page.emulatedMs = M._web_now_ms();
    takeSound();
    if (held && M._web_held()) {
      drawFrame();
      held.resolve();
      held = null;
    }
    if (!still) finish();
  }

  function takeSound() {
    const frames = M._web_sound_frames();
    if (frames === 0) return;
    const from = M._web_sound_data() >> 1;
    const samples = new Float32Array(2 * frames);
    const heap = M.HEAP16;
    for (let i = 0; i < 2 * frames; ++i) samples[i] = heap[from + i] / 32768;
    M._web_sound_taken();
    posted += frames;
    audio.node.port.postMessage({ samples }, [samples.buffer]);
  }

  function drawFrame() {
    if (!M || !M._web_take_frame()) return;
    const w = M._web_frame_width(), h = M._web_frame_height();
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
    const from = M._web_frame_data();
    const image = new ImageData(new Uint8ClampedArray(M.HEAPU8.buffer, from, w * h * 4).slice(), w, h);
    context2d.putImageData(image, 0, 0);
    page.lastFrameRetrace = M._web_frame_retrace();
  }

  // Frames are drawn on an animation frame asked for only when the screen
  // or the song position has changed: an animation frame every 16 ms costs
  // more than the whole virtual PC.
  let drawPending = false;
  let shownPosition = '';
  function scheduleDraw() {
    if (drawPending) return;
    drawPending = true;
    requestAnimationFrame(() => {
      drawPending = false;
      drawFrame();
      showPosition();
    });
  }

  function songPosition() {
    if (page.mode !== 'module' || !running) return shownPosition;
    const order = M._web_song_order(), row = M._web_song_row();
    page.order = order;
    page.row = row;
    // Before the first row the player's position is not yet a place in the song.
    return order > 127 ? 'starting…' :
      `order ${String(order).padStart(3, '0')} of ${M._web_song_length()}, row ${String(row).padStart(2, '0')}`;
  }

  function showPosition() {
    shownPosition = songPosition();
    if (positionLine.textContent !== shownPosition) positionLine.textContent = shownPosition;
  }

  function begin(mode) {
    page.mode = mode;
    page.state = mode;
    page.exitCode = null;
    page.messages = [];
    page.spans = 0;
    page.runMs = 0;
    page.stopped = false;
    posted = 0;
    consumed = 0;
    audio.node.port.postMessage({ flush: true });
    running = true;
    feed();
  }

  function finish() {
    running = false;
    audio.node.port.postMessage({ ended: true });
    // Once the last sound has played the device rests until the next start.
    setTimeout(() => { if (!running) audio.context.suspend(); }, 1000 * (kLeadSeconds + 0.5));
    drawFrame();
    page.exitCode = M._web_exit_code();
    page.state = 'ended';
    const said = page.messages.join('\n');
    if (page.mode === 'module' && page.stopped) {
      setMessage('Stopped.');
    } else if (page.mode === 'module') {
      setMessage(said || (page.exitCode === 0 ? 'The module has played.' : `modplay's exit code ${page.exitCode}`),
                 page.exitCode !== 0);
    }
    setStatus(page.mode === 'show' ? `The show has ended (exit code ${page.exitCode}).` : 'Ready.');
    startButton.hidden = false;
    startButton.textContent = 'Start the show again';
  }

  // Whatever runs is dropped with its machine when the next one starts.
  function stopCurrent() { running = false; }

  startButton.addEventListener('click', async () => {
    if (!M) return;
    stopCurrent();
    await openAudio();
    startButton.hidden = true;
    setMessage('');
    positionLine.textContent = shownPosition = '';
    setStatus('The show is running. Escape ends it.');
    M._web_start_show();
    begin('show');
  });

  document.addEventListener('keydown', (e) => {
    if (e.key === 'Escape' && running) {
      page.stopped = true;
      M._web_quit();
      feed();
    }
  });

  // A module of the visitor's: checked for the damage a loader cannot see
  // (a file shorter than its own header and patterns), then played.
  function damage(bytes) {
    const tag = String.fromCharCode(...bytes.subarray(1080, 1084));
    const channelsByTag = { 'M.K.': 4, 'M!K!': 4, 'FLT4': 4, '4CHN': 4, '6CHN': 6, '8CHN': 8, 'OCTA': 8 };
    const channels = channelsByTag[tag];
    const header = channels ? 1084 : 600;
    if (bytes.length < header)
      return `is not a module: ${bytes.length} bytes, shorter than a module's header (${header})`;
    const orderTable = channels ? 952 : 472;  // the signature follows it in the 31-sample layout
    const orders = bytes.subarray(orderTable, orderTable + 128);
    let patterns = 0;
    for (const p of orders) patterns = Math.max(patterns, p + 1);
    const needed = header + patterns * 64 * (channels || 4) * 4;
    if (bytes.length < needed)
      return `is damaged: it ends at byte ${bytes.length}, inside its patterns, which run to byte ${needed}`;
    return null;
  }

  // modplay's verdict comes first: its program loads the module in its first
  // spans and says why when it cannot. A module it would play is still
  // refused when the file ends inside its own patterns.
  async function playFile(file) {
    if (!M) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    const name = (file.name.replace(/[^A-Za-z0-9._-]/g, '_') || 'module.mod').slice(0, 200);
    stopCurrent();
    await openAudio();
    setMessage('');
    positionLine.textContent = shownPosition = '';
    M.FS.writeFile('/drop/' + name, bytes);
    page.messages = [];
    M.ccall('web_start_module', null, ['string'], [name]);
    for (let i = 0; i < 200 && M._web_running() && !M._web_module_started(); ++i) M._web_run(10);
    const damaged = M._web_running() ? damage(bytes) : null;
    if (damaged) {
      M._web_quit();
      while (M._web_running()) M._web_run(10);
    }
    M._web_sound_taken();
    if (!M._web_running()) {
      const said = damaged ? `${file.name} ${damaged}.` : page.messages.join('\n') || `${file.name} could not be played.`;
      setMessage(said, true);
      page.lastError = said;
      page.state = 'ended';
      page.mode = 'module';
      M.FS.unlink('/drop/' + name);
      return;
    }
    setStatus(`Playing ${file.name}. Escape stops it.`);
    begin('module');
  }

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

  // --- hooks for tests ---
  // Resolves once the frame of retrace n is on the canvas, where it stays,
  // while the program and its sound go on, until release().
  page.holdAtRetrace = (n) => new Promise((resolve) => {
    held = { resolve };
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
  // What the worklet has played from the first sound on, as base64 of
  // interleaved 16-bit stereo at the context's rate.
  page.tap = () => new Promise((resolve) => {
    tapWaiter = (m) => {
      const pcm = new Int16Array(m.tap.length);
      for (let i = 0; i < pcm.length; ++i) pcm[i] = Math.max(-32768, Math.min(32767, Math.round(m.tap[i] * 32768)));
      const bytes = new Uint8Array(pcm.buffer);
      let s = '';
      for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      resolve({ rate: m.rate, pcm: btoa(s) });
    };
    audio.node.port.postMessage({ tap: true });
  });
})();
