// The picture's size: a VGA monitor's 4:3, as large as the room for it
// allows, in whole device pixels. In the page the room is what the page's
// lines leave; full screen it is the screen, where whole multiples of
// 320 x 240 device pixels (every frame pixel the same block) are taken
// when they come within a tenth of the largest 4:3 that fits, which is
// taken otherwise.

const kWholeMultipleShare = 0.9;

// Width and height in device pixels of the picture in a room of w x h device pixels.
export function pictureSize(w, h, wholeMultiples) {
  const largest = Math.floor(Math.min(w, (h * 4) / 3) / 4) * 4;  // a multiple of 4 keeps 4:3 exact
  const k = Math.floor(Math.min(w / 320, h / 240));
  if (wholeMultiples && k >= 1 && 320 * k >= kWholeMultipleShare * largest) return [320 * k, 240 * k];
  return [largest, (largest * 3) / 4];
}

// Keeps the canvas fitted to its room, however the room changes: a
// resize, full screen, the Details line opening.
export function fitPicture(room, canvas, onFitted) {
  const fit = () => {
    const full = document.fullscreenElement === room;
    const r = room.getBoundingClientRect();
    const dpr = devicePixelRatio || 1;
    const [w, h] = pictureSize(Math.floor(r.width * dpr), Math.floor(r.height * dpr), full);
    const width = `${w / dpr}px`, height = `${h / dpr}px`;
    if (canvas.style.width !== width || canvas.style.height !== height) {
      canvas.style.width = width;
      canvas.style.height = height;
      onFitted();
    }
  };
  new ResizeObserver(fit).observe(room);
  document.addEventListener('fullscreenchange', fit);
  fit();
}
