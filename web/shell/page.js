// The page: a player for the show and for modules the visitor picks or
// drops. Each part has a module of its own: loading (loading.js), the audio
// device (sound_output.js) and the moment heard (audio_clock.js), the
// program in spans (run.js), its screens (screens.js) or a module's voices
// (voice_view.js) on the canvas, sized by picture_fit.js, the words on the
// page (readouts.js), a visitor's module (module_files.js, with
// length_worker.js), the controls (controls.js) and the tests' hooks
// (test_hooks.js). Nothing wakes the page but the worklet's reports and
// screens falling due.
import { page } from './state.js';
import { AudioClock } from './audio_clock.js';
import { wireControls } from './controls.js';
import { createPlayer, loadPlayer } from './loading.js';
import { ModuleFiles } from './module_files.js';
import { fitPicture } from './picture_fit.js';
import { Readouts } from './readouts.js';
import { Runner } from './run.js';
import { Screens } from './screens.js';
import { SoundOutput } from './sound_output.js';
import { addTestHooks } from './test_hooks.js';
import { VoiceView } from './voice_view.js';

const $ = (id) => document.getElementById(id);
const canvas = $('screen'), room = $('screen-box'), startButton = $('start');
// Drawn without waiting for the rest of the page's painting.
const context2d = canvas.getContext('2d', { alpha: false, desynchronized: true });
const readouts = new Readouts();

readouts.setStatus('Loading the player…');
try {
  const files = await loadPlayer(startButton);
  page.showMs = files.showMs;
  const M = await createPlayer(files, (text) => page.messages.push(text));
  M.FS.mkdir('/drop');
  const rate = M._web_sound_rate();
  let runner = null;
  const sound = new SoundOutput(rate, (m) => runner.report(m));
  const clock = new AudioClock(rate, sound);
  const screens = new Screens(M, canvas, context2d, clock);
  const voiceView = new VoiceView(M, canvas, context2d);
  runner = new Runner({ M, sound, clock, screens, voiceView, readouts });
  const modules = new ModuleFiles({ M, files, runner, readouts, voiceView, sound });
  wireControls({ runner, files: modules, sound, room });
  fitPicture(room, canvas, () => { if (page.mode === 'module') voiceView.fit(); });
  addTestHooks({ screens, sound, voiceView, canvas, context2d });
  page.state = 'ready';
  startButton.textContent = 'Start the show';
  startButton.disabled = false;
  runner.onChange();
  readouts.setStatus('Ready: start the show, or play a module of your own.');
} catch (e) {
  page.state = 'failed';
  startButton.textContent = 'Not loaded';
  startButton.disabled = true;
  readouts.setStatus('The player could not be loaded. Reload the page to try again.', { error: true, details: String(e) });
}
