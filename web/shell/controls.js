// The visitor's controls, by mouse, touch or key: play / pause / resume
// (Space), stop (Escape), mute (M) and volume, fullscreen (F), a tap on the
// picture to pause and resume, and a module picked or dropped. The buttons
// follow the state.
import { page } from './state.js';

const $ = (id) => document.getElementById(id);

export function wireControls({ runner, files, sound, room }) {
  const startButton = $('start'), playButton = $('play'), stopButton = $('stop'), muteButton = $('mute');
  const volumeSlider = $('volume'), fullscreenButton = $('fullscreen'), fileInput = $('file'), canvas = $('screen');

  runner.onChange = () => {
    const busy = page.state === 'playing' || page.state === 'paused';
    playButton.textContent = page.state === 'playing' ? 'Pause' : page.state === 'paused' ? 'Resume' : 'Start the show';
    playButton.disabled = page.state === 'loading' || page.state === 'failed';
    stopButton.disabled = !busy;
    startButton.hidden = busy;
    if (page.state === 'ended') startButton.textContent = 'Start the show again';
    canvas.classList.toggle('voices', page.mode === 'module');
  };

  const applyVolume = () => {
    const level = muteButton.getAttribute('aria-pressed') === 'true' ? 0 : volumeSlider.value / 100;
    muteButton.textContent = level === 0 ? 'Unmute' : 'Mute';
    sound.setLevel(level);
  };
  const toggleFullscreen = () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else if (room.requestFullscreen) room.requestFullscreen().catch(() => {});
  };

  startButton.addEventListener('click', () => runner.startShow());
  playButton.addEventListener('click', () => runner.togglePause());
  stopButton.addEventListener('click', () => runner.stop());
  fullscreenButton.addEventListener('click', toggleFullscreen);
  canvas.addEventListener('click', () => { if (page.state === 'playing' || page.state === 'paused') runner.togglePause(); });
  muteButton.addEventListener('click', () => {
    muteButton.setAttribute('aria-pressed', muteButton.getAttribute('aria-pressed') === 'true' ? 'false' : 'true');
    applyVolume();
  });
  volumeSlider.addEventListener('input', applyVolume);
  applyVolume();

  document.addEventListener('keydown', (e) => {
    // A focused file button takes Space and Enter as its own, to open the picker.
    if (e.ctrlKey || e.altKey || e.metaKey || e.target === fileInput) return;
    if (e.key === ' ') runner.togglePause();
    else if (e.key === 'f' || e.key === 'F') toggleFullscreen();
    else if (e.key === 'm' || e.key === 'M') muteButton.click();
    else if (e.key === 'Escape') runner.stop();
    else return;
    e.preventDefault();
  });
  // A focused button would take the Space as a click of its own.
  document.addEventListener('keyup', (e) => { if (e.key === ' ' && e.target !== fileInput) e.preventDefault(); });

  // Once a file is picked the keys are the page's again.
  fileInput.addEventListener('change', () => {
    const file = fileInput.files[0];
    fileInput.value = '';
    fileInput.blur();
    if (file) files.play(file);
  });
  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    if (e.dataTransfer.files.length) files.play(e.dataTransfer.files[0]);
  });
}
