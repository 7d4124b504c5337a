#!/usr/bin/python3
"""modplay --wav against libxmp (through xmp and through a minimal program of
its own) and libopenmpt's openmpt123.

Renders the comparison's modules (build/benchmods, written by the benchmods
tool) and the show's build/data/brontile.mod with each player to a WAV file,
44,100 Hz stereo 16-bit, several times with the players interleaved, and
prints CPU seconds (user + system of the player's process) per minute of the
audio each player wrote, and modplay's speed as a ratio to each peer: the
median over the runs of peer CPU / modplay CPU, both taken in the same run.
A ratio above 1 means modplay is that many times faster. libxmp is measured
twice: through the xmp command, and through xmp_render.c beside this script,
a minimal program on libxmp that this script compiles, so that xmp's own
start-up and terminal handling are not counted against it. The last lines
say whether modplay meets its goals: 3x libxmp both ways and 6x openmpt123
on every module.

With --instructions it also counts the instructions of one modplay render
of each module under valgrind's callgrind (the whole process), a figure that
does not move with the machine's load; valgrind runs no AVX-512, so the
card's mixing takes its AVX2 kernel there.

Usage: bench/peers/compare.py [--build DIR] [--runs N] [--cpu N] [--instructions]
Installs xmp, openmpt123 and libxmp-dev with apt-get when they are missing.
"""
import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RATE, CHANNELS, BITS = 44100, 2, 16

XMP_RENDER_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "xmp_render.c")

# name, how its interpolation is set, command line for (module, output);
# xmp_render is the program built from XMP_RENDER_SOURCE.
PEERS = [
    ("xmp", "linear (-i linear)",
     lambda mod, out: ["xmp", "-q", "--nocmd", "--norc", "-i", "linear", "-f", str(RATE), "-b", "16", "-o", out, mod]),
    ("libxmp", "linear (xmp_render.c)", None),
    ("openmpt123", "its default: 8-tap windowed sinc (--filter 8)",
     lambda mod, out: ["openmpt123", "-q", "--batch", "--samplerate", str(RATE), "--channels", "2", "--no-float",
                       "--force", "-o", out, mod]),
    ("openmpt123-lin", "linear (--filter 2)",
     lambda mod, out: ["openmpt123", "-q", "--batch", "--samplerate", str(RATE), "--channels", "2", "--no-float",
                       "--filter", "2", "--force", "-o", out, mod]),
]

# How many times faster than each peer modplay is to be, as whole processes.
GOALS = [("xmp", 3), ("libxmp", 3), ("openmpt123", 6)]


def install_peers():
    missing = [p for p in ("xmp", "openmpt123") if shutil.which(p) is None]
    if subprocess.run(["pkg-config", "--exists", "libxmp"]).returncode != 0:
        missing.append("libxmp-dev")
    if not missing:
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    print("installing " + " ".join(missing), file=sys.stderr)
    subprocess.run(sudo + ["apt-get", "update", "-qq"], check=True, env=env)
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends"] + missing, check=True,
                   env=env, stdout=subprocess.DEVNULL)


def wav_minutes(path):
    """Minutes of audio in a PCM WAV file; refuses any other layout."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(path + ": not a WAV file")
    at, layout, frames = 12, None, None
    while at + 8 <= len(data):
        chunk, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        if chunk == b"fmt ":
            fmt, channels, rate, _, _, bits = struct.unpack("<HHIIHH", data[at + 8:at + 24])
            layout = (channels, rate, bits)
        elif chunk == b"data":
            frames = min(size, len(data) - at - 8) // (CHANNELS * BITS // 8)
        at += 8 + size + (size & 1)
    if layout != (CHANNELS, RATE, BITS) or frames is None:
        raise ValueError("%s: %s, not %d Hz stereo 16-bit" % (path, layout, RATE))
    return frames / RATE / 60.0


def build_xmp_render(work):
    """The minimal libxmp program, compiled into work; its path."""
    program = os.path.join(work, "xmp_render")
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "libxmp"], check=True, capture_output=True,
                           text=True).stdout.split()
    subprocess.run(["cc", "-O2", "-o", program, XMP_RENDER_SOURCE] + flags, check=True)
    return program


def instructions(command):
    """Instructions one run of a command executes, whole process, under callgrind."""
    result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + command,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    for line in result.stderr.splitlines():
        if "Collected :" in line:
            return int(line.split(":")[-1])
    raise RuntimeError("%s under callgrind failed (%d): %s" % (" ".join(command), result.returncode, result.stderr))


def cpu_seconds(command):
    """User plus system CPU seconds of one run of a command, which must succeed."""
    child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
    stderr = child.stderr.read()
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        raise RuntimeError("%s failed (%d): %s" % (" ".join(command), child.returncode, stderr.decode(errors="replace")))
    return usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="the build folder (default build/)")
    parser.add_argument("--runs", type=int, default=5, help="runs of each player on each module (default 5)")
    parser.add_argument("--cpu", type=int, help="pin every player to this core")
    parser.add_argument("--instructions", action="store_true",
                        help="also count modplay's instructions per module (needs valgrind)")
    args = parser.parse_args()

    modplay = os.path.join(args.build, "frontends", "modplay", "modplay")
    bench_dir = os.path.join(args.build, "benchmods")
    modules = sorted(os.path.join(bench_dir, m) for m in os.listdir(bench_dir) if m.endswith(".mod")) \
        if os.path.isdir(bench_dir) else []
    modules.append(os.path.join(args.build, "data", "brontile.mod"))
    for path in [modplay] + modules:
        if not os.path.exists(path):
            sys.exit("compare: %s is missing: build first (scripts/build)" % path)
    install_peers()
    if args.instructions and shutil.which("valgrind") is None:
        sys.exit("compare: --instructions needs valgrind (apt-get install valgrind)")
    if args.cpu is not None:
        os.sched_setaffinity(0, {args.cpu})  # the players inherit it

    def render(mod, out):
        return [modplay, mod, "--wav", out]

    names = ["modplay"] + [p[0] for p in PEERS]
    # cpu[module][player]: CPU seconds per minute of audio, one per run
    cpu = {m: {n: [] for n in names} for m in modules}
    start_load = " ".join("%.2f" % x for x in os.getloadavg())
    with tempfile.TemporaryDirectory() as work:
        xmp_render = build_xmp_render(work)
        players = [("modplay", "linear (the card's own)", render)] + [
            (name, how, command or (lambda mod, out: [xmp_render, mod, out])) for name, how, command in PEERS]
        for run in range(args.runs):
            for module in modules:
                # interleaved, and each run starts with another player
                order = players[run % len(players):] + players[:run % len(players)]
                for name, _, command in order:
                    out = os.path.join(work, name + ".wav")
                    seconds = cpu_seconds(command(module, out))
                    cpu[module][name].append(seconds / wav_minutes(out))
                    os.remove(out)
            print("run %d of %d done" % (run + 1, args.runs), file=sys.stderr)
        counts = {m: instructions(render(m, os.path.join(work, "counted.wav"))) for m in modules} \
            if args.instructions else {}

    load = " ".join("%.2f" % x for x in os.getloadavg())
    print("CPU seconds per minute of audio (user + system of the player's whole process, start-up included),")
    print("median of %d interleaved runs; load average %s at the start, %s at the end;"
          % (args.runs, start_load, load))
    print("ratio: how many times faster modplay is (median of the per-run ratios). %d cores%s."
          % (os.cpu_count(), ", pinned to core %d" % args.cpu if args.cpu is not None else ""))
    print("%-17s" % "module" + "".join("%15s" % n for n in names) + "".join("%17s" % ("x " + n) for n in names[1:]))
    for module in modules:
        mine = cpu[module]["modplay"]
        row = "%-17s" % os.path.basename(module)
        row += "".join("%15.4f" % statistics.median(cpu[module][n]) for n in names)
        row += "".join("%17.2f" % statistics.median(p / m for p, m in zip(cpu[module][n], mine)) for n in names[1:])
        print(row)
    if counts:
        print("modplay's instructions per render (callgrind, whole process, the AVX2 mixing kernel):")
        for module in modules:
            print("%-17s %15s" % (os.path.basename(module), "{:,}".format(counts[module])))
    print("interpolation: " + "; ".join("%s %s" % (n, how) for n, how, _ in players))
    for peer, goal in GOALS:
        worst = min(statistics.median(p / m for p, m in zip(cpu[module][peer], cpu[module]["modplay"]))
                    for module in modules)
        print("goal: modplay >= %gx %s on every module: %s (least %.2fx)"
              % (goal, peer, "met" if worst >= goal else "NOT MET", worst))


if __name__ == "__main__":
    main()
