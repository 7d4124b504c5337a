#!/usr/bin/python3
"""modplay live, with SDL's disk driver standing for the sound device (it
takes the frames at the device's pace and keeps them in a file).

Start-up: wall time from starting modplay to the first non-silent frame the
device took, and that frame's place in the device's stream against its place
in a --wav render of the same module (the device's own lead before the song).
Status line: CPU seconds of a live run of N seconds with the status line on
a pseudo-terminal against the same run with standard error not a terminal.

Usage: bench/peers/live.py [--build DIR] [--module FILE] [--runs N] [--seconds N]
"""
import argparse
import array
import os
import pty
import select
import subprocess
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def first_sound(raw):
    samples = array.array("h", raw[:len(raw) // 2 * 2])
    for i, v in enumerate(samples):
        if v != 0:
            return i // 2
    return None


def start_up(modplay, module, folder):
    path = os.path.join(folder, "device.raw")
    if os.path.exists(path):
        os.remove(path)
    env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=path)
    begun = time.monotonic()
    child = subprocess.Popen([modplay, module, "--seconds", "2"], env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    found = None
    while found is None and time.monotonic() - begun < 10:
        if os.path.exists(path):
            frame = first_sound(open(path, "rb").read())
            if frame is not None:
                found = (time.monotonic() - begun, frame)
        time.sleep(0.001)
    child.kill()
    child.wait()
    return found


def live_cpu(modplay, module, seconds, folder, terminal):
    env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(folder, "cpu.raw"))
    command = [modplay, module, "--seconds", str(seconds)]
    if not terminal:
        child = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, _, usage = os.wait4(child.pid, 0)
        return usage.ru_utime + usage.ru_stime
    pid, fd = pty.fork()
    if pid == 0:
        os.execvpe(modplay, command, env)
    while True:
        ready, _, _ = select.select([fd], [], [], 0.1)
        if ready:
            try:
                os.read(fd, 65536)
            except OSError:
                break
    _, _, usage = os.wait4(pid, 0)
    return usage.ru_utime + usage.ru_stime


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--module", default=None)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--seconds", type=int, default=10)
    args = parser.parse_args()
    modplay = os.path.join(args.build, "frontends", "modplay", "modplay")
    module = args.module or os.path.join(args.build, "data", "brontile.mod")
    with tempfile.TemporaryDirectory() as folder:
        render = os.path.join(folder, "render.wav")
        subprocess.run([modplay, module, "--seconds", "2", "--wav", render], check=True)
        in_render = first_sound(open(render, "rb").read()[44:])
        for _ in range(args.runs):
            wall, frame = start_up(modplay, module, folder)
            print("start-up: first sound after %.0f ms; at the device's frame %d, the render's %d (%+.1f ms)" %
                  (1000 * wall, frame, in_render, 1000 * (frame - in_render) / 44100))
        for _ in range(2):
            on = live_cpu(modplay, module, args.seconds, folder, True)
            off = live_cpu(modplay, module, args.seconds, folder, False)
            print("status line: %d s live, %.3f CPU s on a terminal, %.3f without: %.2f %% of a core" %
                  (args.seconds, on, off, 100 * (on - off) / args.seconds))
    print("load average %.1f %.1f %.1f on %d cores" % (os.getloadavg() + (os.cpu_count(),)))


if __name__ == "__main__":
    main()
