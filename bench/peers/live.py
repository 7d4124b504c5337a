#!/usr/bin/python3
"""The status line's cost: CPU seconds of a live modplay run of N seconds
with the status line on a pseudo-terminal, against the same run with
standard error not a terminal. SDL's disk driver stands for the sound device
(it takes the frames at the device's pace). bench/peers/first_sound.py
measures the time to the first sound.

Usage: bench/peers/live.py [--build DIR] [--module FILE] [--seconds N]
"""
import argparse
import os
import pty
import select
import subprocess
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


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
    parser.add_argument("--seconds", type=int, default=10)
    args = parser.parse_args()
    modplay = os.path.join(args.build, "frontends", "modplay", "modplay")
    module = args.module or os.path.join(args.build, "data", "brontile.mod")
    with tempfile.TemporaryDirectory() as folder:
        for _ in range(2):
            on = live_cpu(modplay, module, args.seconds, folder, True)
            off = live_cpu(modplay, module, args.seconds, folder, False)
            print("status line: %d s live, %.3f CPU s on a terminal, %.3f without: %.2f %% of a core" %
                  (args.seconds, on, off, 100 * (on - off) / args.seconds))
    print("load average %.1f %.1f %.1f on %d cores" % (os.getloadavg() + (os.cpu_count(),)))


if __name__ == "__main__":
    main()
