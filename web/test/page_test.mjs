// The web page in headless Chromium, against the headless Linux run and
// modplay. The page shows its loading progress (and a failed load as a
// failure), and one click starts the show. The show's screens reach the
// canvas when their sound is heard, only when they change, the frames of
// chosen retraces on the canvas are the Linux frames pixel for pixel, the
// sound over the first 20 s has the Linux WAV's loudness envelope, and the
// show runs to its end with words on the status line and the progress bar
// full. Pause stops the emulated clock and fades the sound out; resume,
// stop, volume, mute and fullscreen answer mouse, keys and touch, also
// right after a file was picked. Files that cannot be played are refused
// in the module check's or modplay's words while what plays goes on; a
// module dropped on the page plays as `modplay -o` plays it, sample for
// sample, under a picture of the card's voices that follows modplay
// --ticks, with its title, time, order, row and length, and with the
// page's switch on as `modplay --protracker` plays it. Every line of the
// page fits a 1366 x 768 laptop and a phone held either way, whole, with
// controls of touch size; full screen fills the screen at 4:3. Prints the
// wasm's size, the load time, the A/V offset, the sound's underruns and the
// browser's CPU against the emulation's own, with the machine's load.
//
// node page_test.mjs --site DIR --reference PROGRAM --data DIR --browser PATH --modplay PROGRAM
//                    --cases-writer PROGRAM [--screenshots DIR]
// (paths relative to the working directory)
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

import { browserCpu, cpuShare, machineLoad } from './lib/browser_cpu.mjs';
import { layoutFits } from './lib/layout.mjs';
import { check, tally } from './lib/report.mjs';
import { serveSite } from './lib/site_server.mjs';
import { correlation, decodePcm, envelope, fadeOut, firstDifference, kWindowSeconds, wavSamples } from './lib/sound_checks.mjs';
import { describe, quantile, syncOffsets } from './lib/sync.mjs';

const args = {};
for (let i = 2; i + 1 < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = path.resolve(process.argv[i + 1]);
for (const need of ['site', 'reference', 'data', 'browser', 'modplay', 'cases-writer'])
  if (!args[need]) throw new Error(`--${need} is missing`);
if (!fs.existsSync(path.join(args.site, 'brontile.wasm')))
  throw new Error(`${args.site} holds no built page: run scripts/web first`);

const kRetraces = [600, 1663];  // the first picture after its fade; the second scene's zoom
const kEnvelopeSeconds = 20;
const kCpuSeconds = 20;
const kSyncToleranceMs = 20;
const kSameSeconds = 10;        // a module's sound against modplay's, sample for sample
const kCardRate = 44100;

// --- the Linux reference and modplay's renders -------------------------------------
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'brontile-page-'));
execFileSync(args.reference, [args.data, work, ...kRetraces.map(String)], { stdio: 'inherit' });
const referenceSound = new Int16Array(new Uint8Array(fs.readFileSync(path.join(work, 'sound.s16'))).buffer);
const changes = fs.readFileSync(path.join(work, 'changes.txt'), 'utf8').trim().split('\n').map((l) => Number(l.split('\t')[1]));
const moduleFile = path.join(args.data, 'brontile.mod');
const module = fs.readFileSync(moduleFile);
const ownTitle = module.subarray(0, 20).toString('latin1').replace(/\0.*$/s, '').trim();
// modplay's render and ticks of the module, as the show's player plays it and as ProTracker 2.3 does.
function modplayWay(extra, name) {
  execFileSync(args.modplay, ['-q', ...extra, moduleFile, '-o', path.join(work, `${name}.wav`)]);
  const ticks = execFileSync(args.modplay, ['-q', ...extra, '--ticks', moduleFile, '-o', path.join(work, `${name}-ticks.wav`)],
                             { maxBuffer: 1 << 26 }).toString();
  // Each tick: ms, then period, frequency control and volume of every channel.
  return { sound: wavSamples(fs.readFileSync(path.join(work, `${name}.wav`))),
           ticks: new Map(ticks.trim().split('\n').map((l) => l.split(' ').map(Number)).map(([ms, ...v]) => [ms, v])) };
}
const ways = [
  // The player's pan of each of a six-channel module's voices (0 left to 15
  // right): the card's near-centre table, or ProTracker's left, right, right, left.
  { name: "the show's player", switched: false, modplay: modplayWay([], 'module'), pans: [6, 6, 8, 8, 8, 6], says: '' },
  { name: 'ProTracker 2.3', switched: true, modplay: modplayWay(['--protracker'], 'protracker'), pans: [0, 15, 15, 0, 0, 15],
    says: ' as ProTracker 2.3 plays it' },
];
const info = execFileSync(args.modplay, ['--info', moduleFile]).toString();
const [, infoMinutes, infoSeconds] = info.match(/^duration: (\d+):(\d+)\.\d+ /m);
const infoMs = Number(info.match(/^duration: \d+:(\d+\.\d+) /m)[1]) * 1000 + Number(infoMinutes) * 60000;

// An 8-channel module of 256 empty patterns: more memory than DOS has, which only the player can tell.
const greedy = Buffer.alloc(1084 + 256 * 64 * 8 * 4);
greedy.write('8CHN', 1080, 'latin1');
greedy[950] = 1;
greedy[952] = 255;
// A silent module of one pattern at speed 1 (F01): over in 64 ticks.
const brief = Buffer.alloc(1084 + 1024);
brief.write('brief', 0, 'latin1');
brief[950] = 1;
brief[951] = 127;
brief.write('M.K.', 1080, 'latin1');
brief[1084 + 2] = 0x0F;
brief[1084 + 3] = 0x01;

// --- the page -------------------------------------------------------------------------
const server = await serveSite(args.site);
const url = server.url;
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
const fromPage = (page, name) => page.evaluate((n) => window.brontile[n], name);
async function openPage(query = '', viewport = { width: 1366, height: 768 }, more = {}) {
  const page = await browser.newPage({ viewport, ...more });
  page.on('console', (m) => { if (m.type() === 'error') consoleErrors.push(m.text()); });
  page.on('pageerror', (e) => consoleErrors.push(String(e)));
  await page.goto(url + query);
  await page.waitForFunction(() => window.brontile && window.brontile.state === 'ready', null, { timeout: 30000 });
  return page;
}
async function pickFile(page, name, buffer) {
  await page.evaluate(() => { window.brontile.lastError = null; });
  await page.setInputFiles('#file', { name, mimeType: 'application/octet-stream', buffer });
}
async function dropFile(page, name, buffer) {
  await page.evaluate(([n, b64]) => {
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const data = new DataTransfer();
    data.items.add(new File([bytes], n));
    document.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, [name, buffer.toString('base64')]);
}
// Text changes on the page from now on, counted.
const countTextChanges = (page) => page.evaluate(() => {
  window.brontile.textChanges = 0;
  new MutationObserver((records) => { window.brontile.textChanges += records.length; })
    .observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true, attributeFilter: ['value'] });
});
async function screenshot(page, name) {
  if (args.screenshots) {
    fs.mkdirSync(args.screenshots, { recursive: true });
    await page.screenshot({ path: path.join(args.screenshots, `${name}.png`) });
  }
}

try {
  // --- a page whose player cannot be loaded says so, and nothing else ---------------------
  {
    const page = await browser.newPage({ viewport: { width: 1366, height: 768 } });
    await page.route('**/brontile.wasm', (route) => route.fulfill({ status: 404, body: '' }));
    await page.goto(url);
    await page.waitForFunction(() => window.brontile && window.brontile.state === 'failed', null, { timeout: 10000 });
    await page.waitForTimeout(1000);  // the other files arrive meanwhile
    check(await page.textContent('#start') === 'Not loaded' && await page.isDisabled('#start') &&
          await page.isDisabled('#play') && /could not be loaded/.test(await status(page)) &&
          /brontile\.wasm: 404/.test(await page.textContent('#details')),
          'a player that cannot be loaded says so on the button and the status line, and stays so',
          `${await page.textContent('#start')} | ${await status(page)} | ${await page.textContent('#details')}`);
    await page.close();
  }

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
  check(await page.getByRole('img', { name: "The show's screen" }).count() === 1 &&
        await page.getByRole('progressbar', { name: 'How far it has played' }).count() === 1,
        'the canvas and the progress bar have accessible names');

  // --- the show, first run: the picture in step with the sound, CPU, the sound, the end ---
  await page.evaluate((s) => { window.brontile.syncLog = []; window.brontile.keepTap(s); }, kEnvelopeSeconds);
  await page.click('#start');
  await page.waitForFunction(() => window.brontile.state === 'playing');
  check(await page.textContent('#title') === 'brontile' && (await page.textContent('#credits')).length > 0 &&
        await status(page) === 'Playing the show.', 'the show plays with its title, credits and status',
        `${await page.textContent('#title')} | ${await page.textContent('#credits')} | ${await status(page)}`);
  await page.waitForTimeout(500);
  await countTextChanges(page);
  const cpuStart = browserCpu(), runStart = await fromPage(page, 'runMs'), cpuWindowStart = Date.now();
  await page.waitForTimeout(kCpuSeconds * 1000);
  const cpuEnd = browserCpu(), runEnd = await fromPage(page, 'runMs'), cpuSeconds = (Date.now() - cpuWindowStart) / 1000;
  const textChanges = await fromPage(page, 'textChanges');
  {
    const tree = cpuShare(cpuStart, cpuEnd, cpuSeconds);
    const emulation = (100 * (runEnd - runStart)) / 1000 / cpuSeconds;
    console.log(`cpu over ${cpuSeconds.toFixed(1)} s of the show, ${machineLoad()}: the browser's processes ` +
                `${tree.total.toFixed(1)}% of one core (${tree.kinds.map(([k, v]) => `${k} ${v.toFixed(1)}%`).join(', ')}); ` +
                `the emulation's spans ${emulation.toFixed(2)}%; ratio ${(tree.total / emulation).toFixed(1)}`);
  }
  check(textChanges <= 3 * cpuSeconds, 'the words on the page change at most a few times a second while the show plays',
        `${textChanges} changes in ${cpuSeconds.toFixed(1)} s`);
  const time = await page.textContent('#time');
  const showMs = JSON.parse(fs.readFileSync(path.join(args.site, 'show.json'), 'utf8')).showMs;
  const length = `${Math.floor(showMs / 60000)}:${String(Math.floor(showMs / 1000) % 60).padStart(2, '0')}`;
  check(new RegExp(`^0:2\\d / ${length}$`).test(time), 'elapsed time and the show\'s length are shown', time);

  await page.waitForFunction(() => window.brontile.state === 'ended', null, { timeout: 60000, polling: 500 });
  const show = await page.evaluate(() => ({ exitCode: window.brontile.exitCode, underruns: window.brontile.underruns,
                                            spans: window.brontile.spans, runMs: window.brontile.runMs,
                                            emulatedMs: window.brontile.emulatedMs, draws: window.brontile.draws }));
  check(show.exitCode === 0 && await status(page) === 'The show has ended.' &&
        await page.textContent('#details') === 'exit code 0' && await page.isVisible('#start'),
        'the show runs to its end, says so in words (the exit code in the details) and can start again',
        `${await status(page)} | ${await page.textContent('#details')}`);
  // The last screen and the full bar, once the last sound is heard.
  const full = await page.waitForFunction(() => document.getElementById('progress').value === 1000, null,
                                          { timeout: 3000 }).then(() => true, () => false);
  check(full && await page.textContent('#time') === `${length} / ${length}`, 'the progress bar is full at the show\'s end',
        `${await page.evaluate(() => document.getElementById('progress').value)} of 1000, ${await page.textContent('#time')}`);
  await page.waitForTimeout(300);
  await sameAsLinux(page, 'end', "the show's closing text screen");
  const log = await page.evaluate(() => { const l = window.brontile.syncLog; window.brontile.syncLog = null; return l; });
  const offsets = syncOffsets(log);
  const device = offsets.map((o) => o.device), own = offsets.map((o) => o.page);
  console.log(`a/v: ${offsets.length} screens drawn; screen's moment less the moment heard when it is seen (negative: ` +
              `seen after its sound): by the device's timestamp ${describe(device)}; by the worklet's clock and the ` +
              `latency (${(1000 * offsets[0].latency).toFixed(1)} ms) ${describe(own)}`);
  check(offsets.length > 150 && Math.abs(quantile(device, 0.5)) <= kSyncToleranceMs &&
        Math.abs(quantile(own, 0.5)) <= kSyncToleranceMs,
        `screens reach the canvas within ${kSyncToleranceMs} ms of their sound`, describe(device));
  // Nothing is drawn but a changed screen: no more draws than the Linux run changed its picture.
  const drawn = log.filter((e) => e.draw).map((e) => e.draw.frameMs);
  const changed = changes.filter((ms) => ms >= Math.min(...drawn) && ms <= Math.max(...drawn)).length;
  // The closing screen comes when the show's last sound is heard, as every other.
  const closing = offsets[offsets.length - 1];
  check(closing.frameMs >= show.emulatedMs && Math.abs(closing.device) <= kSyncToleranceMs,
        "the closing screen reaches the canvas with the show's last sound",
        `the last screen timed at ${closing.frameMs.toFixed(0)} ms of ${show.emulatedMs.toFixed(0)}: ` +
        `${closing.device.toFixed(1)} ms by the device's timestamp`);
  check(drawn.length <= changed + 1, 'the canvas is drawn only when the screen changed',
        `${drawn.length} draws against ${changed} changes of the Linux run's picture over the same time and its closing screen`);

  console.log(`sound: ${show.underruns} underruns over the whole show; ${show.spans} spans took ` +
              `${Math.round(show.runMs)} ms of host time for ${Math.round(show.emulatedMs)} ms of the show ` +
              `(${(100 * show.runMs / show.emulatedMs).toFixed(1)}%); ${show.draws} screens drawn`);

  const tap = await page.evaluate(() => window.brontile.tap());
  const played = decodePcm(tap.pcm);
  const r = correlation(envelope(played, tap.rate, kEnvelopeSeconds), envelope(referenceSound, kCardRate, kEnvelopeSeconds));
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
  const fade = fadeOut(decodePcm(faded.pcm), faded.rate, faded.pausedAt);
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

  const fullscreen = await enterFullscreen(page, () => page.keyboard.press('f'));
  check(fullscreen.element === 'screen-box' && fullscreen.width * 3 === fullscreen.height * 4 && fullscreen.width === 960,
        'F shows the screen fullscreen at 4:3, 960 x 720 on a 1366 x 768 screen (3 x 320 x 240, within a tenth of 1024 x 768)',
        `${fullscreen.width} x ${fullscreen.height} on ${fullscreen.screenWidth} x ${fullscreen.screenHeight}`);
  await page.keyboard.press('f');
  await page.waitForFunction(() => document.fullscreenElement === null, null, { timeout: 5000 });

  // A file picked with the file button leaves the keys to the page.
  await page.focus('#file');
  await pickFile(page, 'empty.mod', Buffer.alloc(0));
  await page.waitForFunction(() => window.brontile.lastError, null, { timeout: 10000 });
  await page.keyboard.press(' ');
  check(await page.waitForFunction(() => window.brontile.state === 'paused', null, { timeout: 3000 }).then(() => true, () => false) &&
        await page.evaluate(() => document.activeElement !== document.getElementById('file')),
        'after a file is picked, Space pauses the show', `${await state(page)}, ${await status(page)}`);
  await page.keyboard.press(' ');
  await page.waitForFunction(() => window.brontile.state === 'playing', null, { timeout: 3000 });

  // A file refused, by the check or by the player, leaves the show playing.
  for (const [name, buffer] of [['empty.mod', Buffer.alloc(0)], ['greedy.mod', greedy]]) {
    await pickFile(page, name, buffer);
    await page.waitForFunction(() => window.brontile.lastError, null, { timeout: 10000 });
    const ms = await fromPage(page, 'emulatedMs');
    const goesOn = await page.waitForFunction((m) => window.brontile.emulatedMs > m + 300, ms, { timeout: 5000 })
      .then(() => true, () => false);
    check(await state(page) === 'playing' && goesOn && (await status(page)).startsWith(`${name} was not played`) &&
          await page.textContent('#title') === 'brontile',
          `${name}, refused while the show plays, leaves it playing`, await status(page));
  }

  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.brontile.state === 'ended', null, { timeout: 5000 });
  check(await status(page) === 'Stopped.' && await page.textContent('#details') === 'exit code 255' &&
        await page.isVisible('#start'), 'Escape stops the show, with a way to start again', await status(page));

  // --- files: refused in the words of the module check modplay uses, or of modplay ---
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
    await pickFile(page, bad.name, bad.buffer);
    await page.waitForFunction(() => window.brontile.lastError, null, { timeout: 10000 });
    const refusal = await status(page), details = await page.textContent('#details');
    check(refusal === `${bad.name} was not played: ${bad.says}` && (!bad.details || details === bad.details) &&
          await page.evaluate(() => document.getElementById('status').classList.contains('error')),
          `${bad.name} is refused with a message`, `${refusal} | ${details}`);
  }
  // A module whose file ends inside its sample data plays, with a warning.
  await pickFile(page, 'short.mod', module.subarray(0, module.length - 1000));
  await page.waitForFunction(() => window.brontile.state === 'playing', null, { timeout: 10000 });
  const warned = await status(page);
  check(warned.startsWith(`Playing ${ownTitle}. The sample data is cut short: 1,000 of `) &&
        /^title: /.test(await page.textContent('#details')),
        'a module cut inside its samples plays with a warning and its description', warned);
  await page.click('#stop');
  await page.waitForFunction(() => window.brontile.state === 'ended', null, { timeout: 10000 });
  await layoutFits(page, 'a 1366 x 768 laptop');

  // A module that plays to its end fills the bar and says so.
  await pickFile(page, 'brief.mod', brief);
  await page.waitForFunction(() => window.brontile.state === 'ended', null, { timeout: 15000 });
  const briefFull = await page.waitForFunction(() => document.getElementById('progress').value === 1000, null,
                                               { timeout: 3000 }).then(() => true, () => false);
  check(briefFull && await status(page) === 'The module has played.' && await page.textContent('#time') === '0:01 / 0:01',
        'a module played to its end says so, the progress bar full',
        `${await status(page)} | ${await page.textContent('#time')}`);
  await page.close();

  // --- a module dropped on the page: modplay's sound, the voices, the place ------------
  for (const way of ways) {
    // 44,100 Hz, the card's rate: the worklet plays the card's samples themselves.
    const page = await openPage('?rate=44100');
    await page.evaluate((s) => window.brontile.keepTap(s), kSameSeconds + 0.5);
    await page.click('#start');  // the visitor's click lets the page play sound
    await page.waitForFunction(() => window.brontile.state === 'playing');
    if (way.switched) await page.click('#protracker-switch');
    await dropFile(page, 'dropped song.mod', module);
    await page.waitForFunction(() => window.brontile.mode === 'module' && window.brontile.state === 'playing', null,
                               { timeout: 10000 });
    await page.waitForTimeout(300);  // the words of the start are not counted
    await countTextChanges(page);
    const watchStart = Date.now();
    const positions = new Set(), voiceChecks = [];
    for (let i = 0; i < 20; ++i) {
      await page.waitForTimeout(150);
      positions.add(await page.textContent('#position'));
      if (i % 5 === 4) voiceChecks.push(await page.evaluate(() => window.brontile.voices()));
    }
    const moduleTextChanges = await fromPage(page, 'textChanges'), watchSeconds = (Date.now() - watchStart) / 1000;
    // The voices drawn are the channels modplay --ticks tells for the same tick.
    const voiceFaults = [];
    for (const { tickMs, voices } of voiceChecks) {
      const expected = way.modplay.ticks.get(tickMs);
      if (!expected) { voiceFaults.push(`no tick at ${tickMs} ms`); continue; }
      voices.forEach((v, c) => {
        const [period, freqControl, volume] = expected.slice(3 * c, 3 * c + 3);
        if (v.period !== period || v.freqControl !== freqControl || v.volume !== volume || v.pan !== way.pans[c])
          voiceFaults.push(`${tickMs} ms channel ${c + 1}: ${v.period} ${v.freqControl} ${v.volume} pan ${v.pan}, ` +
                           `modplay ${period} ${freqControl} ${volume}`);
      });
      if (voices.length !== way.pans.length) voiceFaults.push(`${voices.length} voices at ${tickMs} ms`);
    }
    const lit = await page.evaluate(() => {
      const c = document.getElementById('screen'), d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i] + d[i + 1] + d[i + 2] > 60) ++n;
      return n / (d.length / 4);
    });
    check(voiceChecks.length === 4 && voiceFaults.length === 0 && lit > 0.01 && await fromPage(page, 'voiceDraws') > 20 &&
          await page.getByRole('img', { name: `The sound card's voices playing ${ownTitle}` }).count() === 1,
          `the picture shows the card's voices as modplay --ticks tells them, with each voice's pan (${way.name})`,
          `${voiceFaults.slice(0, 3).join('; ')} | ${(100 * lit).toFixed(1)}% of the canvas lit, ` +
          `${await fromPage(page, 'voiceDraws')} pictures, notes ${voiceChecks.map((v) => v.voices.map((x) => x.note).join(' ')).join(' | ')}`);
    check((await status(page)).startsWith(`Playing ${ownTitle}${way.says}.`), `the status line says the module plays as ${way.name} plays it`,
          await status(page));
    if (!way.switched) {
      const shown = [...positions].filter((p) => /^order \d{3} of \d+, row \d{2}$/.test(p));
      const { moduleLengthMs, lengthPassMs } = await page.evaluate(() => window.brontile);
      check(Math.abs(moduleLengthMs - infoMs) <= 1, "the dropped module's length is modplay --info's",
            `${moduleLengthMs.toFixed(1)} ms against ${infoMs} ms; the pass took ${lengthPassMs.toFixed(0)} ms in the page's worker`);
      const title = await page.textContent('#title');
      const moduleTime = await page.textContent('#time');
      check(shown.length >= 5 && title === ownTitle && /dropped song\.mod/.test(await page.textContent('#credits')) &&
            moduleTime.startsWith('0:0') && moduleTime !== '0:00' && moduleTime.endsWith(` / ${Number(infoMinutes)}:${infoSeconds}`),
            'a dropped module plays and shows its title, time, order and row',
            `${title} | ${moduleTime} | ${[...positions].slice(0, 3).join(' | ')}`);
      check(moduleTextChanges <= 7 * watchSeconds, 'the words change at most a few times a second while a module plays',
            `${moduleTextChanges} changes in ${watchSeconds.toFixed(1)} s`);
      const notes = await page.evaluate(() => [856, 808, 508, 428, 214, 113, 0].map((p) => window.brontile.noteName(p)));
      check(notes.join(' ') === 'C-1 C#1 A-1 C-2 C-3 B-3 ---', "the voices' notes are named as a tracker names them", notes.join(' '));
      check(await placeBesideTime(page), 'the order and row stand beside the elapsed time');
      await screenshot(page, 'module-1366x768');
      // Details open while a module plays: still all within the window.
      await page.click('summary');
      await page.waitForTimeout(200);
      await layoutFits(page, 'a 1366 x 768 laptop with the Details of a module open');
    }
    // The first seconds, sample for sample against modplay -o.
    await page.waitForFunction((s) => /^0:(\d\d)/.exec(document.getElementById('time').textContent)[1] > s, kSameSeconds,
                               { timeout: 20000, polling: 250 });
    const heard = await page.evaluate(() => window.brontile.tap());
    const pcm = decodePcm(heard.pcm), frames = kSameSeconds * kCardRate, expected = way.modplay.sound;
    const at = firstDifference(pcm, expected, frames);
    check(heard.rate === kCardRate && pcm.length >= 2 * frames && at < 0,
          `a dropped module's first ${kSameSeconds} s are modplay -o's, sample for sample (${way.name})`,
          at < 0 ? `${pcm.length / 2} frames at ${heard.rate} Hz` :
            `frame ${at}: ${pcm[2 * at]} ${pcm[2 * at + 1]} against ${expected[2 * at]} ${expected[2 * at + 1]}; ` +
            `${await fromPage(page, 'underruns')} underruns`);
    await page.click('#stop');
    await page.waitForFunction(() => window.brontile.state === 'ended', null, { timeout: 10000 });
    check(await status(page) === 'Stopped.', 'the stop button stops the module', await status(page));
    await page.close();
  }

  // --- a rate the browser cannot play: the device's own, and the page says so ---------
  for (const rate of ['1000', 'fast']) {
    const page = await openPage(`?rate=${rate}`);
    await page.click('#start');
    const plays = await page.waitForFunction(() => window.brontile.state === 'playing', null, { timeout: 5000 })
      .then(() => true, () => false);
    check(plays && (await status(page)).startsWith(`Playing the show. The address asks for ?rate=${rate}, which this browser cannot play`),
          `?rate=${rate} plays at the device's rate and says why`, await status(page));
    await page.close();
  }

  // --- a phone, held upright and sideways: every line visible, touch works ------------
  for (const [width, height, how] of [[390, 844, 'upright'], [844, 390, 'sideways']]) {
    const phone = await openPage('', { width, height }, { hasTouch: true, isMobile: true });
    const reached = (want) => phone.waitForFunction((w) => window.brontile.state === w, want, { timeout: 5000 })
      .then(() => true, () => false);
    await phone.tap('#start');
    const started = await reached('playing');
    await phone.tap('#play');
    const paused = await reached('paused');
    await phone.tap('#stop');
    check(started && paused && await reached('ended'), `touch starts, pauses and stops the show on a phone held ${how}`);
    await pickFile(phone, 'a file of text that is certainly not a module.mod', Buffer.from('hello'));
    await phone.waitForFunction(() => window.brontile.lastError, null, { timeout: 5000 });
    await layoutFits(phone, `a phone held ${how} (${width} x ${height})`);
    await dropFile(phone, 'dropped song.mod', module);
    await phone.waitForFunction(() => window.brontile.mode === 'module' && window.brontile.state === 'playing', null,
                                { timeout: 10000 });
    await phone.waitForTimeout(1500);
    await layoutFits(phone, `a phone held ${how} while a module plays`);
    check(await placeBesideTime(phone), `the order and row stand beside the elapsed time on a phone held ${how}`);
    await screenshot(phone, `module-${width}x${height}`);
    const f = await enterFullscreen(phone, () => phone.tap('#fullscreen'));
    const fills = f.width * 3 === f.height * 4 && (f.width >= f.screenWidth - 4 || f.height >= f.screenHeight - 4);
    check(f.element === 'screen-box' && fills, `full screen fills a phone held ${how} at 4:3`,
          `${f.width} x ${f.height} on ${f.screenWidth} x ${f.screenHeight}`);
    await phone.close();
  }

  check(consoleErrors.length === 0, 'no error in the console', consoleErrors.join(' | '));
} finally {
  await browser.close();
  server.close();
  fs.rmSync(work, { recursive: true, force: true });
}
process.exit(tally() ? 0 : 1);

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

// A module's place on the same line as the elapsed time, right of it.
function placeBesideTime(page) {
  return page.evaluate(() => {
    const t = document.getElementById('time').getBoundingClientRect(), p = document.getElementById('position').getBoundingClientRect();
    return p.width > 0 && p.left >= t.right && p.top < t.bottom && p.bottom > t.top;
  });
}

// Full screen asked for by `ask`; the picture's size on the screen then.
async function enterFullscreen(page, ask) {
  const entered = page.evaluate(() => new Promise((resolve) => {
    document.addEventListener('fullscreenchange', () => requestAnimationFrame(() => resolve()), { once: true });
    setTimeout(resolve, 5000);
  }));
  await ask();
  await entered;
  await page.waitForTimeout(100);
  return page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { element: document.fullscreenElement && document.fullscreenElement.id, width: r.width, height: r.height,
             screenWidth: innerWidth, screenHeight: innerHeight };
  });
}
