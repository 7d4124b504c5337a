#!/usr/bin/env python3
"""modplay --protracker's row timeline beside libopenmpt's, on every module
given: the same rows in the same order, each row start within 3 ms (times
from the song's first row), and the same song length within 3 ms. Modules
of Debian packages are read from the paths the list names, when installed."""
import argparse, os, subprocess, sys, tempfile

TOLERANCE_MS = 3

def modplay_rows(modplay, path, out):
    r = subprocess.run([modplay, '--protracker', '--rows', '-o', out, path], capture_output=True, text=True)
    if r.returncode != 0:
        raise RuntimeError(f'modplay: {r.stderr.strip()}')
    info = subprocess.run([modplay, '--protracker', '--info', path], capture_output=True, text=True).stdout
    duration = next(l for l in info.splitlines() if l.startswith('duration: ')).split()[1]
    minutes, seconds = duration.split(':')
    return [tuple(map(int, l.split())) for l in r.stdout.splitlines()], int(minutes) * 60000 + round(float(seconds) * 1000)

def openmpt_rows(openmpt, path):
    r = subprocess.run([openmpt, path], capture_output=True, text=True, check=True)
    rows, end = [], None
    for line in r.stdout.splitlines():
        if line.startswith('end '):
            end = int(line.split()[1])
        else:
            rows.append(tuple(map(int, line.split())))
    return rows, end

def compare(name, ours, theirs, our_length, their_length):
    problems = []
    if [r[1:] for r in ours] != [r[1:] for r in theirs[:len(ours)]] or len(ours) != len(theirs):
        first = next((i for i, (a, b) in enumerate(zip(ours, theirs)) if a[1:] != b[1:]), min(len(ours), len(theirs)))
        problems.append(f'rows differ from row start {first}: modplay {ours[first:first+2]}, libopenmpt {theirs[first:first+2]}'
                        f' ({len(ours)} and {len(theirs)} row starts)')
    base_ours, base_theirs = ours[0][0], theirs[0][0]
    worst = max((abs((a[0] - base_ours) - (b[0] - base_theirs)) for a, b in zip(ours, theirs)), default=0)
    if worst > TOLERANCE_MS:
        problems.append(f'a row start {worst} ms from libopenmpt\'s')
    # modplay's length runs from the player's start, the first row 20 ms in.
    length_gap = abs((our_length - base_ours) - (their_length - base_theirs))
    if length_gap > TOLERANCE_MS:
        problems.append(f'song length {our_length - base_ours} ms, libopenmpt {their_length - base_theirs} ms')
    print(f'{name}: {len(ours)} row starts, largest gap {worst} ms, length gap {length_gap} ms'
          + ('' if not problems else ': ' + '; '.join(problems)))
    return not problems

def main():
    p = argparse.ArgumentParser()
    p.add_argument('--modplay', required=True)
    p.add_argument('--openmpt', required=True)
    p.add_argument('--modules', nargs='*', default=[])
    p.add_argument('--debian-list')
    a = p.parse_args()
    modules = []
    for m in a.modules:
        modules += sorted(os.path.join(m, f) for f in os.listdir(m)) if os.path.isdir(m) else [m]
    if a.debian_list:
        for line in open(a.debian_list):
            line = line.split('#')[0].strip()
            if line and os.path.exists(line.split()[-1]):
                modules.append(line.split()[-1])
    ok = True
    with tempfile.TemporaryDirectory() as tmp:
        for path in modules:
            ours, our_length = modplay_rows(a.modplay, path, os.path.join(tmp, 'out.wav'))
            theirs, their_length = openmpt_rows(a.openmpt, path)
            ok &= compare(os.path.basename(path), ours, theirs, our_length, their_length)
    print(f'{len(modules)} modules')
    return 0 if ok else 1

if __name__ == '__main__':
    sys.exit(main())
