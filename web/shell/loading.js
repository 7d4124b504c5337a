// Loading the player: the wasm, the show's data and its length, with the
// progress in per cent on the big button (each file an equal share until
// its size is known). Once a file has failed nothing more is counted, so
// the failure stays what the button says.

export async function loadPlayer(startButton) {
  const loads = [];
  let failed = false;
  const show = () => {
    if (failed) return;
    const share = loads.reduce((sum, l) => sum + (l.total ? Math.min(1, l.loaded / l.total) : 0), 0) / loads.length;
    startButton.textContent = `Loading… ${Math.floor(100 * share)} %`;
  };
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
      if (done || failed) break;
      parts.push(value);
      load.loaded += value.length;
      show();
    }
    load.total = load.loaded;
    show();
    const bytes = new Uint8Array(load.loaded);
    let at = 0;
    for (const p of parts) { bytes.set(p, at); at += p.length; }
    return bytes.buffer;
  }
  try {
    const [wasmBinary, data, info] = await Promise.all([
      fetchCounting('brontile.wasm'), fetchCounting('brontile.data'),
      fetch('show.json').then((r) => {
        if (!r.ok) throw new Error(`show.json: ${r.status} ${r.statusText}`);
        return r.json();
      })]);
    return { wasmBinary, data, showMs: info.showMs };
  } catch (e) {
    failed = true;
    throw e;
  }
}

// The Emscripten module on the loaded files; `said` gets the program's lines on stderr.
export function createPlayer({ wasmBinary, data }, said) {
  return createBrontile({
    wasmBinary,
    getPreloadedPackage: () => data,
    print: (text) => console.log(text),
    printErr: said,
  });
}
