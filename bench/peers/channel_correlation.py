#!/usr/bin/python3
"""Per row, each channel of modplay --protracker beside the same channel of
libopenmpt: the Pearson correlation of the two channels' sound (mono, each
channel alone: modplay's --mute, libopenmpt's interactive channel mute in
openmpt_solo.cpp beside this script, which the script compiles; linear
interpolation on both sides, as the GF1 card's), row by row, on the rows where
both sound (RMS above 1 % of full scale on each side, so that near-silence
does not count), each row aligned on its own within +-3 ms (the row
timelines agree to that; --lag sets it) after modplay's 5 ms from a tick to
the card's set-up pass. Prints for each module the rows compared, the median and the 10th
percentile of r, and the share of rows at r >= 0.97. With --window MS each
row is cut into windows of that length, each aligned on its own: the card
plays a rate to its frequency step (two 1/1024 of a sample a frame), so a
long bright note drifts against libopenmpt's exact rate by some frames over a
row, which one alignment a row cannot follow; and a held low note drifts on over
its rows (at period 856 the card's step is 2 % of the rate): --lag 15
follows it.

Usage: bench/peers/channel_correlation.py [--build DIR] [--window MS] [--lag MS] MODULE...
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile
import wave

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
RATE = 44100
GOAL = 0.97


def modplay_channel(modplay, module, channel, channels, tmp):
    muted = ",".join(str(c + 1) for c in range(channels) if c != channel)
    out = os.path.join(tmp, "solo.wav")
    args = [modplay, "--protracker", "--rows", "-o", out, module] + (["--mute", muted] if muted else [])
    rows = [tuple(map(int, l.split())) for l in subprocess.run(args, capture_output=True, text=True, check=True).stdout.splitlines()]
    with wave.open(out) as w:
        frames = np.frombuffer(w.readframes(w.getnframes()), dtype=np.int16).reshape(-1, 2).astype(np.float64)
    return rows, (frames[:, 0] + frames[:, 1]) / 65536.0


def openmpt_channel(solo, module, channel):
    raw = subprocess.run([solo, module, str(channel)], capture_output=True, check=True).stdout
    return np.frombuffer(raw, dtype=np.float32).astype(np.float64)


def best_r(a, b, lag):
    """The largest correlation of segment a with b shifted by up to lag frames
    (b holds lag frames more on either side)."""
    n = len(a)
    a = a - a.mean()
    dots = np.correlate(b, a, "valid")
    c1 = np.concatenate(([0.0], np.cumsum(b)))
    c2 = np.concatenate(([0.0], np.cumsum(b * b)))
    sums = c1[n:] - c1[:-n]
    squares = c2[n:] - c2[:-n]
    norms = np.sqrt(np.maximum(squares - sums * sums / n, 1e-12)) * np.sqrt(max((a * a).sum(), 1e-12))
    return float(np.max(dots / norms)) if len(dots) == 2 * lag + 1 else -1.0


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", default=os.path.join(ROOT, "build"))
    p.add_argument("--window", type=float, help="windows of this many ms inside each row")
    p.add_argument("--lag", type=float, default=3, help="align each row or window within this many ms")
    p.add_argument("modules", nargs="+")
    a = p.parse_args()
    modplay = os.path.join(a.build, "frontends", "modplay", "modplay")
    LAG = round(a.lag * RATE / 1000)
    with tempfile.TemporaryDirectory() as tmp:
        solo = os.path.join(tmp, "openmpt_solo")
        subprocess.run(["g++", "-O2", "-o", solo, os.path.join(HERE, "openmpt_solo.cpp")]
                       + subprocess.run(["pkg-config", "--cflags", "--libs", "libopenmpt"], capture_output=True,
                                        text=True, check=True).stdout.split(), check=True)
        total = []
        for module in a.modules:
            info = subprocess.run([modplay, "--protracker", "--info", module], capture_output=True, text=True).stdout
            m = re.search(r"(\d+) channels", info)
            if not m:
                print(f"{os.path.basename(module)}: not played")
                continue
            rs = []
            for c in range(int(m.group(1))):
                rows, ours = modplay_channel(modplay, module, c, int(m.group(1)), tmp)
                theirs = openmpt_channel(solo, module, c)
                first = rows[0][0]
                starts = [round((r[0] - first) * RATE / 1000) for r in rows]
                # The card takes a tick's notes at the set-up pass, 5 interrupts after the tick.
                offset = round((first + 5) * RATE / 1000)
                pieces = []
                for s, e in zip(starts, starts[1:]):
                    step = round(a.window * RATE / 1000) if a.window else e - s
                    pieces += [(x, min(x + step, e)) for x in range(s, e, step)]
                for s, e in pieces:
                    a_seg = ours[offset + s:offset + e]
                    b_seg = theirs[max(0, s - LAG):e + LAG]
                    if len(a_seg) < 64 or len(b_seg) < len(a_seg) + 2 * LAG:
                        continue
                    if np.sqrt(np.mean(a_seg ** 2)) < 0.01 or np.sqrt(np.mean(b_seg[LAG:-LAG] ** 2)) < 0.01:
                        continue
                    rs.append(best_r(a_seg, b_seg, LAG))
            total += rs
            if rs:
                print(f"{os.path.basename(module)}: {len(rs)} channel rows or windows, median r {np.median(rs):.4f}, "
                      f"10th percentile {np.percentile(rs, 10):.4f}, {100 * np.mean(np.array(rs) >= GOAL):.1f} % at r >= {GOAL}")
        if total:
            print(f"all: {len(total)} channel rows or windows, median r {np.median(total):.4f}, 10th percentile "
                  f"{np.percentile(total, 10):.4f}, {100 * np.mean(np.array(total) >= GOAL):.1f} % at r >= {GOAL}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
