// A module of the visitor's, picked with the file button or dropped on the
// page. It is judged first by the module check modplay uses (one call into
// the wasm), then measured by the player itself in the worker (its length,
// or modplay's words when it cannot load it); what plays goes on until the
// module is known to play, and then the module plays as `modplay -o` plays
// it (or, with the page's ProTracker switch on, `modplay --protracker -o`),
// under the picture of the card's voices.
import { page } from './state.js';

export class ModuleFiles {
  constructor({ M, files, runner, readouts, voiceView, sound }) {
    Object.assign(this, { M, runner, readouts, voiceView, sound });
    this.worker = null;
    this.files = files;
    this.asked = 0;
    this.waiting = new Map();
  }

  // What the file is: a refusal in the check's words, or the module's title,
  // format, a warning for sample data the file lacks, and modplay's
  // description of it.
  examine(path, protracker) {
    const M = this.M;
    const plays = M.ccall('web_check_module', 'number', ['string', 'number'], [path, protracker ? 1 : 0]);
    const text = (part) => M.UTF8ToString(part());
    if (!plays) return { refusal: text(M._web_check_refusal) };
    return { title: text(M._web_check_title).trim(), format: text(M._web_check_format),
             warning: text(M._web_check_warning), info: text(M._web_check_info), orders: M._web_check_orders() };
  }

  measure(name, bytes, protracker) {
    if (!this.worker) {
      this.worker = new Worker('length_worker.js');
      this.worker.onmessage = (e) => {
        this.waiting.get(e.data.id)(e.data);
        this.waiting.delete(e.data.id);
      };
      this.worker.postMessage({ files: this.files });
    }
    const id = ++this.asked;
    return new Promise((resolve) => {
      this.waiting.set(id, resolve);
      this.worker.postMessage({ id, name, bytes, protracker });
    });
  }

  async play(file) {
    const M = this.M, runner = this.runner;
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (e) {
      this.readouts.refuse(`${file.name} was not played: the page could not read it.`, String(e));
      return;
    }
    const name = (file.name.replace(/[^A-Za-z0-9._-]/g, '_') || 'module.mod').slice(0, M._web_longest_name());
    const path = `/drop/${name}`;
    const protracker = document.getElementById('protracker').checked;
    M.FS.writeFile(path, bytes);
    const facts = this.examine(path, protracker);
    if (facts.refusal) {
      M.FS.unlink(path);
      this.readouts.refuse(`${file.name} was not played: ${facts.refusal}.`, '');
      return;
    }
    const start = ++runner.starts;
    const measured = await this.measure(name, bytes, protracker);
    page.lengthPassMs = measured.tookMs;
    if (start !== runner.starts) return M.FS.unlink(path);
    if (measured.exitCode !== 0) {
      M.FS.unlink(path);
      this.readouts.refuse(`${file.name} was not played: ${modplaysWords(measured.said)}`,
                           `exit code ${measured.exitCode}: ${measured.said}`);
      return;
    }
    runner.stopCurrent();
    if (!await runner.openSound() || start !== runner.starts) return M.FS.unlink(path);
    page.messages = [];
    page.moduleLengthMs = measured.lengthMs;
    M.ccall('web_start_module', null, ['string', 'number'], [name, protracker ? 1 : 0]);
    // The program loads the module; its first sound is the song's.
    for (let i = 0; i < 200 && M._web_running() && !M._web_module_started(); ++i) M._web_run(10);
    M.FS.unlink(path);
    const title = facts.title || file.name;
    const ignored = facts.info.split('\n').filter((l) => / ignored by this player; /.test(l)).map((l) => l.split(':')[0]);
    const warning = facts.warning ? ` ${facts.warning[0].toUpperCase()}${facts.warning.slice(1)}.` : '';
    const way = protracker ? ' as ProTracker 2.3 plays it' : '';
    this.voiceView.begin(title, `${facts.format}${protracker ? ', as ProTracker 2.3 plays it' : ''}`);
    runner.begin('module', {
      title, credits: `${file.name}: ${facts.format}`, lengthMs: measured.lengthMs, orders: facts.orders,
      startMs: M._web_song_start_ms(),
      status: `Playing ${title}${way}.${warning}${ignored.length ? ` This player ignores ${ignored.join(', ')}.` : ''}`,
      statusOptions: { error: warning !== '', details: facts.info.trim() },
    });
  }
}

// modplay's message without its name and the page's folder.
function modplaysWords(said) {
  return said.replace(/^modplay: /, '').replace(/\/drop\/\S+ /, 'it ').trim() || 'the player could not load it.';
}
