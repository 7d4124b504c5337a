// The browser's CPU time from /proc: every process below this one (Chromium
// runs as this script's child, through playwright-core), by Chromium's kind
// of process.
import fs from 'node:fs';
import os from 'node:os';

const kTicksPerSecond = 100;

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
  return all.filter((p) => p !== root);
}

// CPU seconds so far, by kind of process.
export function browserCpu() {
  const byKind = {};
  for (const pid of descendants(process.pid)) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const cmd = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      const kind = (cmd.match(/--type=([a-z-]+)/) || [null, 'browser'])[1];
      byKind[kind] = (byKind[kind] || 0) + (Number(f[11]) + Number(f[12])) / kTicksPerSecond;
    } catch { /* gone */ }
  }
  return byKind;
}

// Per cent of one core over `seconds`, in all and by kind.
export function cpuShare(start, end, seconds) {
  const kinds = Object.keys(end).map((k) => [k, (100 * (end[k] - (start[k] || 0))) / seconds]);
  return { total: kinds.reduce((s, [, v]) => s + v, 0), kinds };
}

export function machineLoad() {
  const [one, five] = os.loadavg();
  return `load ${one.toFixed(2)} (5 min ${five.toFixed(2)}) on ${os.cpus().length} cores`;
}
