// The web page in headless Chromium, against the headless Linux run: the
// page loads without a console error, one click starts the show, the frames
// of chosen retraces on the canvas are the Linux frames pixel for pixel, the
// sound the page played over the first 20 s has the Linux WAV's loudness
// envelope, the show runs to its end, a damaged module is refused with a
// message and a good one dropped on the page then plays with its position
// shown. Prints the load time, the sound's underruns and the browser's CPU
// share while the show plays.
//
// node page_test.mjs --site DIR --reference PROGRAM --data DIR --browser PATH
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const need of ['site', 'reference', 'data', 'browser'])
  if (!args[need]) throw new Error(`--${need} is missing`);
if (!fs.existsSync(path.join(args.site, 'brontile.wasm')))
  throw new Error(`${args.site} holds no built page: run scripts/web first`);

const kRetraces = [600, 1663];  // the first picture after its fade; the second scene's zoom
const kEnvelopeSeconds = 20;
const kWindowSeconds = 0.05;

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

// --- a static server for the site, on the loopback -----------------------------
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };
const server = http.createServer((req, res) => {
  const file = path.join(args.site, decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/\/$/, '/index.html'));
  if (!file.startsWith(path.resolve(args.site)) || !fs.existsSync(file)) {
    res.writeHead(404);
    res.end();
    return;
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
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

// --- the page -------------------------------------------------------------------
const browser = await chromium.launch({
  executablePath: args.browser,
  headless: false,
  // Root needs --no-sandbox; a headless page must not be throttled as a hidden one.
  args: ['--headless=new', '--no-sandbox', '--mute-audio', '--disable-renderer-backgrounding',
         '--disable-background-timer-throttling', '--disable-backgrounding-occluded-windows'],
});
const consoleErrors = [];
try {
  const page = await browser.newPage();
  page.on('console', (m) => { if (m.type() === 'error') consoleErrors.push(m.text()); });
  page.on('pageerror', (e) => consoleErrors.push(String(e)));

  const loadStart = Date.now();
  // 48,000 Hz, as most devices run: the worklet resamples the card's 44,100.
  await page.goto(url + '?rate=48000');
  await page.waitForFunction(() => window.brontile && window.brontile.state === 'ready', null, { timeout: 30000 });
  const loadMs = Date.now() - loadStart;
  const wasmBytes = fs.statSync(path.join(args.site, 'brontile.wasm')).size;
  console.log(`page: wasm ${wasmBytes} bytes, ready ${loadMs} ms after navigation ` +
              `(${Math.round(await page.evaluate(() => window.brontile.loadMs))} ms from its script)`);

  await page.click('#start');
  await page.waitForFunction(() => window.brontile.state === 'show');

  let cpuStart = null, cpuWindowStart = 0;
  // The canvas against the Linux frame of that name; true when every pixel agrees.
  async function sameAsLinux(name, what) {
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

  for (const n of kRetraces) {
    await page.evaluate((r) => window.brontile.holdAtRetrace(r), n);
    await sameAsLinux(n, `retrace ${n}`);
    await page.evaluate(() => window.brontile.release());
    if (!cpuStart) {
      cpuStart = cpuTicks(browserProcesses());
      cpuWindowStart = Date.now();
    }
  }
  const cpuEnd = cpuTicks(browserProcesses());
  const seconds = (Date.now() - cpuWindowStart) / 1000;
  const shares = Object.keys(cpuEnd).map((k) => `${k} ${(100 * ((cpuEnd[k] - (cpuStart[k] || 0)) / kTicksPerSecond) / seconds).toFixed(1)}%`);
  const total = Object.keys(cpuEnd).reduce((s, k) => s + cpuEnd[k] - (cpuStart[k] || 0), 0);
  console.log(`cpu while the show plays (${seconds.toFixed(0)} s): ${(100 * total / kTicksPerSecond / seconds).toFixed(1)}% ` +
              `of one core for the whole browser (${shares.join(', ')})`);

  await page.waitForFunction(() => window.brontile.state === 'ended', null, { timeout: 120000, polling: 500 });
  const show = await page.evaluate(() => ({ exitCode: window.brontile.exitCode, underruns: window.brontile.underruns,
                                            spans: window.brontile.spans, runMs: window.brontile.runMs,
                                            emulatedMs: window.brontile.emulatedMs }));
  check(show.exitCode === 0, 'the show runs to its end', `exit code ${show.exitCode}`);
  await page.waitForTimeout(200);  // the last screen is drawn on the next animation frame
  await sameAsLinux('end', "the show's closing text screen");
  console.log(`sound: ${show.underruns} underruns over the whole show; ${show.spans} spans took ` +
              `${Math.round(show.runMs)} ms of host time for ${Math.round(show.emulatedMs)} ms of the show ` +
              `(${(100 * show.runMs / show.emulatedMs).toFixed(1)}%)`);

  const tap = await page.evaluate(() => window.brontile.tap());
  const played = new Int16Array(new Uint8Array(Buffer.from(tap.pcm, 'base64')).buffer);
  const r = correlation(envelope(played, tap.rate, kEnvelopeSeconds), envelope(referenceSound, 44100, kEnvelopeSeconds));
  check(played.length / 2 >= kEnvelopeSeconds * tap.rate && r >= 0.99,
        `the first ${kEnvelopeSeconds} s of sound follow the Linux WAV's loudness`,
        `correlation ${r.toFixed(4)} in ${kWindowSeconds * 1000} ms windows, played at ${tap.rate} Hz`);

  // Modules that cannot be played: refused with a message, and the page goes on.
  const module = fs.readFileSync(path.join(args.data, 'brontile.mod'));
  // An 8-channel module whose order list asks for 256 patterns: more memory than DOS has.
  const greedy = Buffer.alloc(1084);
  greedy.write('8CHN', 1080, 'latin1');
  greedy[950] = 1;
  greedy[952] = 255;
  for (const bad of [
    { name: 'cut.mod', buffer: module.subarray(0, 3000), says: /cut\.mod is damaged: it ends at byte 3000/ },
    { name: 'greedy.mod', buffer: greedy, says: /^modplay: \/drop\/greedy\.mod needs more memory than DOS has free$/ },
  ]) {
    await page.evaluate(() => { document.getElementById('message').textContent = ''; });
    await page.setInputFiles('#file', { name: bad.name, mimeType: 'application/octet-stream', buffer: bad.buffer });
    await page.waitForFunction(() => document.getElementById('message').classList.contains('error') &&
                               document.getElementById('message').textContent !== '', null, { timeout: 10000 });
    const refusal = await page.textContent('#message');
    check(bad.says.test(refusal), `${bad.name} is refused with a message`, refusal);
  }

  // A good one dropped on the page plays, with its position shown.
  await page.evaluate((b64) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const data = new DataTransfer();
    data.items.add(new File([bytes], 'dropped song.mod'));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, module.toString('base64'));
  await page.waitForFunction(() => window.brontile.state === 'module', null, { timeout: 10000 });
  const positions = new Set();
  for (let i = 0; i < 20; ++i) {
    await page.waitForTimeout(150);
    positions.add(await page.textContent('#position'));
  }
  const shown = [...positions].filter((p) => /^order \d{3} of \d+, row \d{2}$/.test(p));
  check(shown.length >= 5 && (await page.textContent('#message')) === '',
        'a dropped module plays and shows its order and row', [...positions].slice(0, 3).join(' | '));
  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.brontile.state === 'ended', null, { timeout: 10000 });

  check(consoleErrors.length === 0, 'no error in the console', consoleErrors.join(' | '));
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
