#!/usr/bin/python3
"""Live modplay's time to first sound: from exec to the first non-silent
sample handed to the sound device.

SDL's disk audio driver stands in for the device: it writes every buffer the
device callback fills to a file as soon as it is filled, at the pace of a
real device. The file is watched from the moment before modplay is started;
the time at which a non-silent sample first shows in it is the time to first
sound (within the poll interval, 0.2 ms). Also printed: when the device
opened (the file appeared) and where the first sound lies in the device's
stream, the silence it played first. Medians of several runs.

Usage: bench/peers/first_sound.py [--build DIR] [--runs N] [--cpu N] [MODULE...]
(default modules: build/benchmods/*.mod and build/data/brontile.mod)
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FRAME_BYTES = 4  # 16-bit stereo
RATE = 44100
GIVE_UP_SECONDS = 5.0


def first_sound(modplay, module, work, cpu):
    """(device opened, first sound, silent frames before it), in seconds from exec."""
    raw = os.path.join(work, "device.raw")
    if os.path.exists(raw):
        os.remove(raw)
    env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=raw)
    command = [modplay, module, "--seconds", "3"]
    if cpu is not None:
        command = ["taskset", "-c", str(cpu)] + command
    start = time.monotonic()
    child = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    opened = None
    seen = b""
    try:
        while time.monotonic() - start < GIVE_UP_SECONDS:
            now = time.monotonic()
            if opened is None and os.path.exists(raw):
                opened = now - start
            if opened is not None:
                with open(raw, "rb") as f:
                    f.seek(len(seen))
                    seen += f.read()
                silent = len(seen) - len(seen.lstrip(b"\0"))
                if silent < len(seen):
                    return opened, now - start, silent // FRAME_BYTES
            if child.poll() is not None:
                break
            time.sleep(0.0002)
        raise RuntimeError("%s: no sound within %.0f s" % (module, GIVE_UP_SECONDS))
    finally:
        child.kill()
        child.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="the build folder (default build/)")
    parser.add_argument("--runs", type=int, default=5, help="runs on each module (default 5)")
    parser.add_argument("--cpu", type=int, help="pin modplay to this core (the watcher runs elsewhere)")
    parser.add_argument("modules", nargs="*")
    args = parser.parse_args()

    modplay = os.path.join(args.build, "frontends", "modplay", "modplay")
    modules = args.modules
    if not modules:
        bench_dir = os.path.join(args.build, "benchmods")
        if os.path.isdir(bench_dir):
            modules = sorted(os.path.join(bench_dir, m) for m in os.listdir(bench_dir) if m.endswith(".mod"))
        modules.append(os.path.join(args.build, "data", "brontile.mod"))
    for path in [modplay] + modules:
        if not os.path.exists(path):
            sys.exit("first_sound: %s is missing: build first (scripts/build)" % path)
    if args.cpu is not None:
        others = os.sched_getaffinity(0) - {args.cpu}
        if others:
            os.sched_setaffinity(0, others)

    print("live modplay through SDL's disk audio driver, median of %d runs; load average %s"
          % (args.runs, " ".join("%.2f" % x for x in os.getloadavg())))
    print("%-17s%15s%15s%19s" % ("module", "device open", "first sound", "silence played"))
    with tempfile.TemporaryDirectory() as work:
        for module in modules:
            runs = [first_sound(modplay, module, work, args.cpu) for _ in range(args.runs)]
            opened = statistics.median(r[0] for r in runs) * 1000
            sound = statistics.median(r[1] for r in runs) * 1000
            silence = statistics.median(r[2] for r in runs) * 1000 / RATE
            print("%-17s%12.1f ms%12.1f ms%16.1f ms" % (os.path.basename(module), opened, sound, silence))
    print("goal: first sound within 50 ms of exec")


if __name__ == "__main__":
    main()
