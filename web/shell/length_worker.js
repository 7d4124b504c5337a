// The page's worker: a virtual PC of its own that runs the silent pass of
// modplay --info's duration for a module the visitor gave, while the page
// goes on playing. The pass tells the song's length, and whether the player
// can load the module at all, before anything the page plays is stopped
// (the page's own PC cannot run a second program beside the one it runs,
// since the programs share the player's memory).
'use strict';
importScripts('brontile.js');

let player = null;
const said = [];

onmessage = async (e) => {
  const m = e.data;
  if (m.files) {
    player = createBrontile({
      wasmBinary: m.files.wasmBinary,
      getPreloadedPackage: () => m.files.data,
      print: () => {},
      printErr: (text) => said.push(text),
    }).then((M) => {
      M.FS.mkdir('/drop');
      return M;
    });
    return;
  }
  const M = await player;
  said.length = 0;
  const began = performance.now();
  M.FS.writeFile(`/drop/${m.name}`, m.bytes);
  M.ccall('web_measure_module', null, ['string', 'number'], [m.name, m.protracker ? 1 : 0]);
  M.FS.unlink(`/drop/${m.name}`);
  postMessage({ id: m.id, lengthMs: M._web_measured_ms(), exitCode: M._web_measured_exit(), said: said.join(' '),
                tookMs: performance.now() - began });
};
