// The web page in headless Chromium, against the headless Linux run. The
// page shows its loading progress, loads without a console error, and one
// click starts the show. The show's screens reach the canvas when their
// sound is heard (the offset measured from the page's own clocks), the
// frames of chosen retraces on the canvas are the Linux frames pixel for
// pixel, the sound the page played over the first 20 s has the Linux WAV's
// loudness envelope, and the show runs to its end with words, not an exit
// code, on the status line. Pause stops the emulated clock and fades the
// sound out; resume, stop, volume, mute and fullscreen answer mouse, keys
// and touch. Files that cannot be played are refused with a message; a good
// module dropped on the page plays with its title, time and position shown.
// Every line of the page fits a 1366 x 768 laptop and a phone held either
// way. Prints the wasm's size, the load time, the A/V offset, the sound's
// underruns and the browser's CPU share over 20 s of the show.
//
// node page_test.mjs --site DIR --reference PROGRAM --data DIR --browser PATH --modplay PROGRAM
//                    --cases-writer PROGRAM
// (paths relative to the working directory)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = path.resolve(process.argv[i + 1]);
for (const need of ['site', 'reference', 'data', 'browser', 'modplay', 'cases-writer'])
  if (!args[need]) throw new Error(`--${need} is missing`);
if (!fs.existsSync(path.join(args.site, 'brontile.wasm')))
  throw new Error(`${args.site} holds no built page: run scripts/web first`);

const kRetraces = [600, 1663];  // the first picture after its fade; the second scene's zoom
const kEnvelopeSeconds = 20;
const kWindowSeconds = 0.05;
const kCpuSeconds = 20;
const kSyncToleranceMs = 20;
const kCardRate = 44100;

let passed = 0, failed = 0;
function check(ok, what, detail = '') {
  if (ok) ++passed; else ++failed;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
}

// --- the Linux reference -------------------------------------------------------
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'brontile-page-'));
execFileSync(args.reference, [args.data, work, ...kRetraces.map(String)], { stdio: 'inherit' });
const referenceSound = new Int16Array(new Uint8Array(fs.readFileSync(path.join(work, 'sound.s16'))).buffer);

// Loudness of 50 ms windows of interleaved stereo.
function envelope(pcm, rate, seconds) {
  const per = Math.round(rate * kWindowSeconds), windows = Math.floor(seconds / kWindowSeconds);
  const out = [];
  for (let w = 0; w < windows; ++w) {
    let sum = 0;
    for (let i = 2 * w * per; i < 2 * (w + 1) * per && i < pcm.length; ++i) sum += pcm[i] * pcm[i];
    out.push(Math.sqrt(sum / (2 * per)));
  }
  return out;
}

function correlation(a, b) {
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

const quantile = (values, q) => {
  const s = [...values].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(q * s.length))];
};

// --- a static server for the site, on the loopback -----------------------------
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm',
                '.json': 'application/json' };
const server = http.createServer((req, res) => {
  const file = path.join(args.site, decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/\/$/, '/index.html'));
  if (!file.startsWith(args.site) || !fs.existsSync(file)) {
    res.writeHead(404);
    res.end();
    return;
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                       'Content-Length': fs.statSync(file).size });
  fs.createReadStream(file).pipe(res);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const url = `http://127.0.0.1:${server.address().port}/`;

// --- the browser's CPU time, all its processes ----------------------------------
function descendants(root) {
  const children = new Map();
  for (const p of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
    try {
      const stat = fs.readFileSync(`/proc/${p}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(p));
    } catch { /* gone */ }
  }
  const all = [root];
  for (let i = 0; i < all.length; ++i) all.push(...(children.get(all[i]) || []));
  return all;
}
function cpuTicks(pids) {
  const byKind = {};
  for (const pid of pids) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const kind = (cmd.match(/--type=([a-z-]+)/) || [null, 'browser'])[1];
      byKind[kind] = (byKind[kind] || 0) + Number(f[11]) + Number(f[12]);
    } catch { /* gone */ }
  }
  return byKind;
}
const kTicksPerSecond = 100;
// Chromium runs as this script's child, through playwright-core.
const browserProcesses = () => descendants(process.pid).filter((p) => p !== process.pid);
function cpuShare(start, end, seconds) {
  const shares = Object.keys(end).map((k) => `${k} ${(100 * ((end[k] - (start[k] || 0)) / kTicksPerSecond) / seconds).toFixed(1)}%`);
  const total = Object.keys(end).reduce((s, k) => s + end[k] - (start[k] || 0), 0);
  return `${(100 * total / kTicksPerSecond / seconds).toFixed(1)}% of one core for the whole browser (${shares.join(', ')})`;
}

// --- the moment heard, from the page's clocks -----------------------------------------
// For every screen drawn: the emulated moment of the sound heard when the
// canvas is seen, carried from the output device's own timestamp (the
// context's frame at the speaker) through the worklet's played-frame
// reports and the spans' ends, against the screen's emulated moment.
function syncOffsets(log) {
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
      offsets.push({ device: d.frameMs - msAt(consumedAt(heardCtx)), page: d.frameMs - d.heardMs, latency: d.latency });
    }
  }
  return offsets;
}

// --- the page -------------------------------------------------------------------
const browser = await chromium.launch({
  executablePath: args.browser,
  headless: false,
  // Root needs --no-sandbox; a headless page must not be throttled as a hidden one.
  args: ['--headless=new', '--no-sandbox', '--mute-audio', '--disable-renderer-backgrounding',
         '--disable-background-timer-throttling', '--disable-backgrounding-occluded-windows'],
});
const consoleErrors = [];
const state = (page) => page.evaluate(() => window.brontile.state);
const status = (page) => page.textContent('#status');
try {
  const page = await browser.newPage({ viewport: { width: 1366, height: 768 } });
  page.on('console', (m) => { if (m.type() === 'error') consoleErrors.push(m.text()); });
  page.on('pageerror', (e) => consoleErrors.push(String(e)));

  // The data held back until the page has shown how far its loading got.
  let releaseData;
  const dataHeld = new Promise((resolve) => { releaseData = resolve; });
  await page.route('**/brontile.data', async (route) => { await dataHeld; await route.continue(); });
  const loadStart = Date.now();
  // 48,000 Hz, as most devices run: the worklet resamples the card's 44,100.
  await page.goto(url + '?rate=48000');
  await page.waitForFunction(() => /^Loading… [1-9]\d? %$/.test(document.getElementById('start').textContent), null,
                             { timeout: 10000 }).catch(() => {});
  const loading = await page.textContent('#start');
  check(/^Loading… [1-9]\d? %$/.test(loading), 'the page shows how far its loading has got', loading);
  releaseData();
  await page.waitForFunction(() => window.brontile && window.brontile.state === 'ready', null, { timeout: 30000 });
  const loadMs = Date.now() - loadStart;
  const wasmBytes = fs.statSync(path.join(args.site, 'brontile.wasm')).size;
  console.log(`page: wasm ${wasmBytes} bytes, ready ${loadMs} ms after navigation, the data held back`);

  // --- the show, first run: the picture in step with the sound, CPU, the sound, the end ---
  await page.evaluate(() => { window.brontile.syncLog = []; });
  await page.click('#start');
  await page.waitForFunction(() => window.brontile.state === 'playing');
  check(await page.textContent('#title') === 'brontile' && (await page.textContent('#credits')).length > 0 &&
        await status(page) === 'Playing the show.', 'the show plays with its title, credits and status',
        `${await page.textContent('#title')} | ${await page.textContent('#credits')} | ${await status(page)}`);
  await page.waitForTimeout(500);
  const cpuStart = cpuTicks(browserProcesses());
  const cpuWindowStart = Date.now();
  await page.waitForTimeout(kCpuSeconds * 1000);
  const cpuEnd = cpuTicks(browserProcesses());
  console.log(`cpu over ${kCpuSeconds} s of the show: ${cpuShare(cpuStart, cpuEnd, (Date.now() - cpuWindowStart) / 1000)}`);
  const time = await page.textContent('#time');
  const showMs = JSON.parse(fs.readFileSync(path.join(args.site, 'show.json'), 'utf8')).showMs;
  const length = `${Math.floor(showMs / 60000)}:${String(Math.floor(showMs / 1000) % 60).padStart(2, '0')}`;
  check(new RegExp(`^0:2\\d / ${length}$`).test(time), 'elapsed time and the show\'s length are shown', time);

  const log = await page.evaluate(() => { const l = window.brontile.syncLog; window.brontile.syncLog = null; return l; });
  const offsets = syncOffsets(log);
  const device = offsets.map((o) => o.device), own = offsets.map((o) => o.page);
  const describe = (v) => `median ${quantile(v, 0.5).toFixed(1)} ms, 10th to 90th percentile ` +
    `${quantile(v, 0.1).toFixed(1)} to ${quantile(v, 0.9).toFixed(1)} ms`;
  console.log(`a/v: ${offsets.length} screens drawn; screen's moment less the moment heard when it is seen: ` +
              `by the device's timestamp ${describe(device)}; by the worklet's clock and the latency ` +
              `(${(1000 * offsets[0].latency).toFixed(1)} ms) ${describe(own)}`);
  check(offsets.length > 150 && Math.abs(quantile(device, 0.5)) <= kSyncToleranceMs &&
        Math.abs(quantile(own, 0.5)) <= kSyncToleranceMs,
        `screens reach the canvas within ${kSyncToleranceMs} ms of their sound`, describe(device));

  await page.waitForFunction(() => window.brontile.state === 'ended', null, { timeout: 60000, polling: 500 });
  const show = await page.evaluate(() => ({ exitCode: window.brontile.exitCode, underruns: window.brontile.underruns,
                                            spans: window.brontile.spans, runMs: window.brontile.runMs,
                                            emulatedMs: window.brontile.emulatedMs, draws: window.brontile.draws }));
  check(show.exitCode === 0 && await status(page) === 'The show has ended.' &&
        await page.textContent('#details') === 'exit code 0' && await page.isVisible('#start'),
        'the show runs to its end, says so in words (the exit code in the details) and can start again',
        `${await status(page)} | ${await page.textContent('#details')}`);
  await page.waitForTimeout(500);  // the last screen shows when its moment is heard
  await sameAsLinux(page, 'end', "the show's closing text screen");
  console.log(`sound: ${show.underruns} underruns over the whole show; ${show.spans} spans took ` +
              `${Math.round(show.runMs)} ms of host time for ${Math.round(show.emulatedMs)} ms of the show ` +
              `(${(100 * show.runMs / show.emulatedMs).toFixed(1)}%); ${show.draws} screens drawn`);

  const tap = await page.evaluate(() => window.brontile.tap());
  const played = new Int16Array(new Uint8Array(Buffer.from(tap.pcm, 'base64')).buffer);
  const r = correlation(envelope(played, tap.rate, kEnvelopeSeconds), envelope(referenceSound, 44100, kEnvelopeSeconds));
  check(played.length / 2 >= kEnvelopeSeconds * tap.rate && r >= 0.99,
        `the first ${kEnvelopeSeconds} s of sound follow the Linux WAV's loudness`,
        `correlation ${r.toFixed(4)} in ${kWindowSeconds * 1000} ms windows, played at ${tap.rate} Hz`);

  // --- the show, second run: chosen frames, pause, controls ---------------------------
  await page.click('#start');
  await page.waitForFunction(() => window.brontile.state === 'playing');
  for (const n of kRetraces) {
    await page.evaluate((r) => window.brontile.holdAtRetrace(r), n);
    await sameAsLinux(page, n, `retrace ${n}`);
    await page.evaluate(() => window.brontile.release());
  }

  // Space pauses: the emulated clock and the screens stop, the sound fades out and the device rests.
  await page.evaluate(() => window.brontile.tapFromNow());
  await page.waitForTimeout(100);
  await page.keyboard.press(' ');
  await page.waitForFunction(() => window.brontile.audio().state === 'suspended', null, { timeout: 5000 });
  const before = await page.evaluate(() => ({ ms: window.brontile.emulatedMs, draws: window.brontile.draws }));
  await page.waitForTimeout(1000);
  const after = await page.evaluate(() => ({ ms: window.brontile.emulatedMs, draws: window.brontile.draws }));
  check(await state(page) === 'paused' && before.ms === after.ms && before.draws === after.draws &&
        await status(page) === 'Paused.' && await page.textContent('#play') === 'Resume',
        'Space pauses: the emulated clock and the screens stand still', `at ${before.ms.toFixed(0)} ms`);
  const faded = await page.evaluate(() => window.brontile.tap());
  const fade = fadeOut(new Int16Array(new Uint8Array(Buffer.from(faded.pcm, 'base64')).buffer), faded.rate, faded.pausedAt);
  check(fade.ms <= 15 && fade.ratio < 0.6, 'the sound fades out in a few ms, without a click',
        `silent ${fade.ms.toFixed(1)} ms after the pause; the last 2 ms at ${(100 * fade.ratio).toFixed(0)}% ` +
        'of the level before');
  await page.click('#play');  // the mouse resumes
  await page.waitForFunction((ms) => window.brontile.emulatedMs > ms + 200, before.ms, { timeout: 5000 });
  check(await state(page) === 'playing' && await status(page) === 'Playing the show.',
        'the play button resumes the show');

  await page.keyboard.press('m');
  await page.waitForTimeout(200);
  const muted = await page.evaluate(() => window.brontile.audio().gain);
  await page.click('#mute');
  await page.fill('#volume', '50');
  await page.waitForTimeout(200);
  const loud = await page.evaluate(() => window.brontile.audio().gain);
  check(muted < 0.001 && Math.abs(loud - 0.25) < 0.01 && await page.textContent('#mute') === 'Mute',
        'M mutes, the mute button unmutes, the slider sets the volume', `gain ${muted.toFixed(4)}, then ${loud.toFixed(3)}`);

  const entered = page.evaluate(() => new Promise((resolve) => {
    document.addEventListener('fullscreenchange', resolve, { once: true });
    setTimeout(resolve, 5000);
  }));
  await page.keyboard.press('f');
  await entered;
  const full = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { element: document.fullscreenElement && document.fullscreenElement.id, width: r.width, height: r.height,
             screenWidth: innerWidth, screenHeight: innerHeight };
  });
  const whole = Math.floor(Math.min(full.screenWidth / 320, full.screenHeight / 240));
  check(full.element === 'screen-box' && full.width * 3 === full.height * 4 && full.width === 320 * whole,
        'F shows the screen fullscreen at 4:3 in whole multiples of 320 x 240',
        `${full.width} x ${full.height} on ${full.screenWidth} x ${full.screenHeight}`);
  await page.keyboard.press('f');
  await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 5000 });

  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.brontile.state === 'ended', null, { timeout: 5000 });
  check(await status(page) === 'Stopped.' && await page.textContent('#details') === 'exit code 255' &&
        await page.isVisible('#start'), 'Escape stops the show, with a way to start again', await status(page));

  // --- files: refused in the words of the module check modplay uses, the page going on ---
  const module = fs.readFileSync(path.join(args.data, 'brontile.mod'));
  const ownTitle = module.subarray(0, 20).toString('latin1').replace(/\0.*$/s, '').trim();
  // An 8-channel module of 256 empty patterns: more memory than DOS has, which only the player can tell.
  const greedy = Buffer.alloc(1084 + 256 * 64 * 8 * 4);
  greedy.write('8CHN', 1080, 'latin1');
  greedy[950] = 1;
  greedy[952] = 255;
  // The module check's own table of files it refuses, with its words.
  const cases = path.join(work, 'cases');
  fs.mkdirSync(cases);
  execFileSync(args['cases-writer'], [cases]);
  const refused = fs.readFileSync(path.join(cases, 'cases.tsv'), 'latin1').split('\n')
    .map((line) => line.split('\t')).filter(([name, says]) => name && says)
    .map(([name, says]) => ({ name, buffer: fs.readFileSync(path.join(cases, name)), says: `${says}.` }));
  check(refused.length >= 8, "the module check's table of refused files is there", `${refused.length} files`);
  for (const bad of [
    ...refused,
    { name: 'cut.mod', buffer: module.subarray(0, 3000), says: '3,000 bytes, the header and patterns need 13,372.' },
    { name: 'greedy.mod', buffer: greedy, says: 'it needs more memory than DOS has free',
      details: 'exit code 3: modplay: /drop/greedy.mod needs more memory than DOS has free' },
  ]) {
    await page.evaluate(() => { window.brontile.lastError = null; });
    await page.setInputFiles('#file', { name: bad.name, mimeType: 'application/octet-stream', buffer: bad.buffer });
    await page.waitForFunction(() => window.brontile.lastError, null, { timeout: 10000 });
    const refusal = await status(page), details = await page.textContent('#details');
    check(refusal === `${bad.name} was not played: ${bad.says}` && (!bad.details || details === bad.details) &&
          await page.evaluate(() => document.getElementById('status').classList.contains('error')),
          `${bad.name} is refused with a message`, `${refusal} | ${details}`);
  }
  // A module whose file ends inside its sample data plays, with a warning.
  await page.setInputFiles('#file', { name: 'short.mod', mimeType: 'application/octet-stream',
                                      buffer: module.subarray(0, module.length - 1000) });
  await page.waitForFunction(() => window.brontile.state === 'playing', null, { timeout: 10000 });
  const warned = await status(page);
  check(warned.startsWith(`Playing ${ownTitle}. The sample data is cut short: 1,000 of `) &&
        /^title: /.test(await page.textContent('#details')),
        'a module cut inside its samples plays with a warning and its description', warned);
  await page.click('#stop');
  await page.waitForFunction(() => window.brontile.state === 'ended', null, { timeout: 10000 });
  await layoutFits(page, 'a 1366 x 768 laptop');

  // A good one dropped on the page plays, with its title, time and position shown.
  await page.evaluate((b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const data = new DataTransfer();
    data.items.add(new File([bytes], 'dropped song.mod'));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, module.toString('base64'));
  await page.waitForFunction(() => window.brontile.state === 'playing', null, { timeout: 10000 });
  const positions = new Set();
  for (let i = 0; i < 20; ++i) {
    await page.waitForTimeout(150);
    positions.add(await page.textContent('#position'));
  }
  const shown = [...positions].filter((p) => /^order \d{3} of \d+, row \d{2}$/.test(p));
  // Its length is modplay --info's, from the same silent pass.
  const info = execFileSync(args.modplay, ['--info', path.join(args.data, 'brontile.mod')]).toString();
  const [, minutes, seconds] = info.match(/^duration: (\d+):(\d+)\.\d+ /m);
  const infoMs = Number(info.match(/^duration: \d+:(\d+\.\d+) /m)[1]) * 1000 + Number(minutes) * 60000;
  const { moduleLengthMs, lengthPassMs } = await page.evaluate(() => window.brontile);
  check(Math.abs(moduleLengthMs - infoMs) <= 1, "the dropped module's length is modplay --info's",
        `${moduleLengthMs.toFixed(1)} ms against ${infoMs} ms; the pass took ${lengthPassMs.toFixed(0)} ms of the page's time`);
  const title = await page.textContent('#title');
  const moduleTime = await page.textContent('#time');
  check(shown.length >= 5 && (await status(page)).startsWith(`Playing ${ownTitle}.`) && title === ownTitle &&
        /dropped song\.mod/.test(await page.textContent('#credits')) && moduleTime.startsWith('0:0') && moduleTime !== '0:00' &&
        moduleTime.endsWith(` / ${Number(minutes)}:${seconds}`),
        'a dropped module plays and shows its title, time, order and row',
        `${title} | ${moduleTime} | ${[...positions].slice(0, 3).join(' | ')}`);
  await page.click('#stop');
  await page.waitForFunction(() => window.brontile.state === 'ended', null, { timeout: 10000 });
  check(await status(page) === 'Stopped.', 'the stop button stops the module', await status(page));
  // A file refused while the show plays leaves it playing; one the player
  // cannot load stops it, and then nothing says it plays.
  await page.click('#start');
  await page.waitForFunction(() => window.brontile.state === 'playing');
  await page.evaluate(() => { window.brontile.lastError = null; });
  await page.setInputFiles('#file', { name: 'empty.mod', mimeType: 'application/octet-stream', buffer: Buffer.alloc(0) });
  await page.waitForFunction(() => window.brontile.lastError, null, { timeout: 10000 });
  check(await state(page) === 'playing', 'a file the check refuses leaves the show playing', await status(page));
  await page.evaluate(() => { window.brontile.lastError = null; });
  await page.setInputFiles('#file', { name: 'greedy.mod', mimeType: 'application/octet-stream', buffer: greedy });
  await page.waitForFunction(() => window.brontile.lastError, null, { timeout: 10000 });
  await page.waitForTimeout(300);
  check(await state(page) === 'ended' && /^greedy\.mod was not played/.test(await status(page)) &&
        await page.textContent('#title') === 'brontile' && await page.isVisible('#start') &&
        await page.textContent('#play') === 'Start the show',
        'a file the player cannot load while the show plays stops it, and nothing says it plays', await status(page));
  await page.close();

  // --- a phone, held upright and sideways: every line visible, touch works ------------
  for (const [width, height, how] of [[390, 844, 'upright'], [844, 390, 'sideways']]) {
    const phone = await browser.newPage({ viewport: { width, height }, hasTouch: true, isMobile: true });
    phone.on('pageerror', (e) => consoleErrors.push(String(e)));
    await phone.goto(url);
    await phone.waitForFunction(() => window.brontile && window.brontile.state === 'ready', null, { timeout: 30000 });
    const reached = (want) => phone.waitForFunction((w) => window.brontile.state === w, want, { timeout: 5000 })
      .then(() => true, () => false);
    await phone.tap('#start');
    const started = await reached('playing');
    await phone.tap('#play');
    const paused = await reached('paused');
    await phone.tap('#stop');
    check(started && paused && await reached('ended'), `touch starts, pauses and stops the show on a phone held ${how}`);
    await phone.setInputFiles('#file', { name: 'a file of text that is certainly not a module.mod', buffer: Buffer.from('hello') });
    await phone.waitForFunction(() => window.brontile.lastError, null, { timeout: 5000 });
    await layoutFits(phone, `a phone held ${how} (${width} x ${height})`);
    await phone.close();
  }

  check(consoleErrors.length === 0, 'no error in the console', consoleErrors.join(' | '));
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);

// The canvas against the Linux frame of that name; true when every pixel agrees.
async function sameAsLinux(page, name, what) {
  const shot = await page.evaluate(() => window.brontile.canvasPixels());
  const [w, h] = fs.readFileSync(path.join(work, `frame-${name}.size`), 'utf8').trim().split(' ').map(Number);
  const rgb = fs.readFileSync(path.join(work, `frame-${name}.rgb`));
  const rgba = Buffer.from(shot.rgba, 'base64');
  let differing = 0;
  if (shot.width === w && shot.height === h)
    for (let i = 0; i < w * h; ++i)
      if (rgba[4 * i] !== rgb[3 * i] || rgba[4 * i + 1] !== rgb[3 * i + 1] || rgba[4 * i + 2] !== rgb[3 * i + 2] ||
          rgba[4 * i + 3] !== 255)
        ++differing;
  check(shot.width === w && shot.height === h && differing === 0, `${what} on the canvas is the Linux frame`,
        `${shot.width}x${shot.height} against ${w}x${h}, ${differing} pixels differ`);
}

// How the sound ended after a pause: ms from the pause to the last sound,
// and the loudest of the last 2 ms against the loudest of the 20 ms before.
function fadeOut(pcm, rate, pausedAt) {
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

// Every part of the page inside the viewport, nothing to scroll to.
async function layoutFits(page, what) {
  const boxes = await page.evaluate(() => {
    const out = {};
    for (const id of ['screen-box', 'title', 'credits', 'controls', 'keys', 'status', 'modules', 'play', 'stop',
                      'mute', 'volume', 'fullscreen', 'time', 'progress', 'file']) {
      const r = document.getElementById(id).getBoundingClientRect();
      out[id] = { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    }
    return { boxes: out, width: innerWidth, height: innerHeight,
             scrollWidth: document.documentElement.scrollWidth, scrollHeight: document.documentElement.scrollHeight };
  });
  const outside = Object.entries(boxes.boxes)
    .filter(([, r]) => r.left < 0 || r.top < 0 || r.right > boxes.width + 0.5 || r.bottom > boxes.height + 0.5 ||
                       r.right - r.left < 1 || r.bottom - r.top < 1)
    .map(([id, r]) => `${id} at ${Math.round(r.left)},${Math.round(r.top)} to ${Math.round(r.right)},${Math.round(r.bottom)}`);
  const scrolls = boxes.scrollWidth > boxes.width || boxes.scrollHeight > boxes.height;
  check(outside.length === 0 && !scrolls, `every line of the page fits ${what} without scrolling`,
        outside.join('; ') + (scrolls ? ` page ${boxes.scrollWidth} x ${boxes.scrollHeight}` : ''));
}
