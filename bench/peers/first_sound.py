#!/usr/bin/python3
"""Live modplay's time to first sound: from exec to the moment the device
plays the first sample at -40 dBFS or louder.

SDL's disk audio driver stands in for the device: it writes each buffer the
device callback fills to a file as soon as it is filled, one buffer a
buffer's time, as a device plays them. The file is watched from the moment
before modplay is started (every 0.2 ms). The device is taken to start
playing the stream when its first buffer arrives, so a sample n frames into
the stream is heard n / 44,100 s later: first sound = first buffer + the
stream's frames before the first sample at -40 dBFS (|sample| >= 328).
Quieter samples do not count: a module that starts with a constant offset
(the bench modules' first frames hold 120 and 109, -48.7 dBFS) is not
sounding.

Printed per module, medians of --runs runs: when the device was opened (the
file appeared), its first buffer, the stream's lead before the sound, the
song's own lead (from a render of its first second, where the first frame
of the song is the moment the player starts it: a module whose first note
is on its first row sounds 26 ms in, since the player's first tick comes on
its 21st interrupt and a note's voice starts on the 5th interrupt after it),
the first sound, and what of it is not the song's own (first sound - the
song's lead). The goal, 50 ms from exec, is judged on the modules that sound
at once (their own lead 30 ms or less).

The modules: build/benchmods/*.mod, build/data/brontile.mod, and real
modules from Debian's game data (tecnoballz-data, circuslinux-data: 19
ProTracker modules of 4 channels), installed with apt-get when missing
(--no-install leaves them out then), or the files named.

Usage: bench/peers/first_sound.py [--build DIR] [--runs N] [--cpu N] [--no-install] [MODULE...]
"""
import argparse
import array
import glob
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FRAME_BYTES = 4  # 16-bit stereo
RATE = 44100
THRESHOLD = 328  # -40 dBFS of 32,768
GIVE_UP_SECONDS = 5.0
GOAL_MS = 50
AT_ONCE_MS = 30
REAL_MODULES = {"tecnoballz-data": "/usr/share/games/tecnoballz/musics/*.mod",
                "circuslinux-data": "/usr/share/games/circuslinux/data/music/*.mod"}


class Refused(Exception):
    """modplay does not play the module."""


def first_loud_frame(data):
    """Index of the first frame with a sample at -40 dBFS or louder, or None."""
    samples = array.array("h", data[:len(data) // FRAME_BYTES * FRAME_BYTES])
    for i, s in enumerate(samples):
        if s >= THRESHOLD or s <= -THRESHOLD:
            return i // 2
    return None


def song_lead_ms(modplay, module, work):
    """Milliseconds from the song's start to its first sample at -40 dBFS, from a render."""
    wav = os.path.join(work, "lead.wav")
    render = subprocess.run([modplay, "-q", "--seconds", "1", "-o", wav, module], stdin=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    if render.returncode != 0:
        raise Refused(render.stderr.strip())
    with open(wav, "rb") as f:
        data = f.read()[44:]
    frame = first_loud_frame(data)
    return None if frame is None else frame * 1000.0 / RATE


def first_sound(modplay, module, work, cpu):
    """(device opened, first buffer, frames before the first loud one), seconds from exec."""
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
    opened = buffered = None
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
                if seen and buffered is None:
                    buffered = now - start
                frame = first_loud_frame(seen)
                if frame is not None:
                    return opened, buffered, frame
            if child.poll() is not None:
                break
            time.sleep(0.0002)
        raise RuntimeError("%s: nothing at -40 dBFS within %.0f s" % (module, GIVE_UP_SECONDS))
    finally:
        child.kill()
        child.wait()


def real_modules(install):
    missing = [p for p, pattern in REAL_MODULES.items() if not glob.glob(pattern)]
    if missing and install:
        sudo = [] if os.geteuid() == 0 else ["sudo"]
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        print("installing " + " ".join(missing), file=sys.stderr)
        subprocess.run(sudo + ["apt-get", "update", "-qq"], check=True, env=env)
        subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends"] + missing, check=True,
                       env=env, stdout=subprocess.DEVNULL)
    return sorted(m for pattern in REAL_MODULES.values() for m in glob.glob(pattern))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="the build folder (default build/)")
    parser.add_argument("--runs", type=int, default=5, help="runs on each module (default 5)")
    parser.add_argument("--cpu", type=int, help="pin modplay to this core (the watcher runs elsewhere)")
    parser.add_argument("--no-install", action="store_true", help="do not install the real modules' packages")
    parser.add_argument("modules", nargs="*")
    args = parser.parse_args()

    modplay = os.path.join(args.build, "frontends", "modplay", "modplay")
    modules = args.modules
    if not modules:
        modules = sorted(glob.glob(os.path.join(args.build, "benchmods", "*.mod")))
        modules.append(os.path.join(args.build, "data", "brontile.mod"))
        modules += real_modules(not args.no_install)
    for path in [modplay] + modules:
        if not os.path.exists(path):
            sys.exit("first_sound: %s is missing: build first (scripts/build)" % path)
    if args.cpu is not None:
        others = os.sched_getaffinity(0) - {args.cpu}
        if others:
            os.sched_setaffinity(0, others)

    print("live modplay through SDL's disk audio driver, median of %d runs; load average %s"
          % (args.runs, " ".join("%.2f" % x for x in os.getloadavg())))
    print("%-34s%10s%10s%10s%10s%10s%10s" % ("module (ms from exec)", "device", "buffer", "stream", "song",
                                             "sound", "not song"))
    at_once = []
    with tempfile.TemporaryDirectory() as work:
        for module in modules:
            try:
                lead = song_lead_ms(modplay, module, work)
            except Refused as refusal:
                print("%-34s  not played: %s" % (os.path.basename(module)[:33], refusal))
                continue
            if lead is None:
                print("%-34s  silent for its first second: left out" % os.path.basename(module)[:33])
                continue
            runs = [first_sound(modplay, module, work, args.cpu) for _ in range(args.runs)]
            opened = statistics.median(r[0] for r in runs) * 1000
            buffered = statistics.median(r[1] for r in runs) * 1000
            stream = statistics.median(r[2] for r in runs) * 1000 / RATE
            sound = statistics.median((r[1] + r[2] / RATE) for r in runs) * 1000
            print("%-34s%10.1f%10.1f%10.1f%10.1f%10.1f%10.1f" % (os.path.basename(module)[:33], opened, buffered,
                                                                 stream, lead, sound, sound - lead))
            if lead <= AT_ONCE_MS:
                at_once.append(sound)
    if at_once:
        print("modules that sound at once: %d, first sound %.1f to %.1f ms (median %.1f); goal %d ms: %s"
              % (len(at_once), min(at_once), max(at_once), statistics.median(at_once), GOAL_MS,
                 "met" if max(at_once) <= GOAL_MS else "NOT met"))
    print("load average after: %s" % " ".join("%.2f" % x for x in os.getloadavg()))


if __name__ == "__main__":
    main()
