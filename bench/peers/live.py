#!/usr/bin/python3
"""Live play beside xmp and openmpt123, on the same sound device.

Each player plays the same module through the same PulseAudio server for
--seconds, the players interleaved, --runs rounds. Measured over steady play
(from 2 s after the start to the end): CPU as a share of one core, from the
kernel's run time of every thread of the process (/proc/PID/task/*/schedstat,
in nanoseconds), and wake-ups a second, the voluntary context switches of all
its threads (/proc/PID/task/*/status); the medians over the runs are printed,
with each thread's part in the last run. While each player plays, a second
of the server's output (the null sink's monitor) is recorded and must be
louder than -40 dBFS: a player that fell silent or played elsewhere is an
error, not a figure.

The device is the server the environment names (PULSE_SERVER, or the
session's own) when one answers; otherwise the bench starts a private
PulseAudio with a null sink for the time it runs. xmp, openmpt123 and
pulseaudio are installed with apt-get when they are missing.

A second part measures the status line's own cost, as before: modplay on a
pseudo-terminal against the same run with standard error not a terminal,
through SDL's disk driver (which takes the frames at a device's pace).

Usage: bench/peers/live.py [--build DIR] [--module FILE] [--seconds N] [--runs N] [--no-status-line]
"""
import argparse
import array
import glob
import math
import os
import pty
import select
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SETTLE = 2.0  # seconds of start-up left out
SINK = "brontile_bench"


def install(commands):
    missing = [package for command, package in commands if shutil.which(command) is None]
    if not missing:
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    print("installing " + " ".join(missing), file=sys.stderr)
    subprocess.run(sudo + ["apt-get", "update", "-qq"], check=True, env=env)
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends"] + missing, check=True,
                   env=env, stdout=subprocess.DEVNULL)


def server_answers(env):
    return subprocess.run(["pactl", "info"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


class PrivateServer:
    """A PulseAudio of the bench's own: a null sink, a socket in a temporary folder."""

    def __init__(self, folder):
        self.socket = os.path.join(folder, "native")
        self.env = dict(os.environ, PULSE_SERVER="unix:" + self.socket, PULSE_RUNTIME_PATH=folder,
                        PULSE_STATE_PATH=folder, HOME=folder)
        self.process = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--log-target=stderr",
             "-L", "module-null-sink sink_name=" + SINK, "-L", "module-native-protocol-unix socket=" + self.socket],
            env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if server_answers(self.env):
                break
            time.sleep(0.05)
        else:
            self.stop()
            sys.exit("live: the private PulseAudio did not answer")
        subprocess.run(["pactl", "set-default-sink", SINK], env=self.env, check=True)

    def stop(self):
        self.process.terminate()
        self.process.wait()


def threads(pid):
    """Per thread: name, voluntary context switches, run time in ns."""
    found = {}
    for task in glob.glob("/proc/%d/task/*" % pid):
        try:
            name = open(task + "/comm").read().strip()
            switches = next(int(l.split()[1]) for l in open(task + "/status") if l.startswith("voluntary_ctxt_switches"))
            ns = int(open(task + "/schedstat").read().split()[0])
        except (OSError, StopIteration):
            continue
        found[task.rsplit("/", 1)[1]] = (name, switches, ns)
    return found


def monitor_level(env):
    """dBFS of one second of what the default sink plays."""
    child = subprocess.Popen(["parec", "-d", "@DEFAULT_MONITOR@", "--format=s16le", "--rate=44100", "--channels=2",
                              "--raw"], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    data = b""
    deadline = time.monotonic() + 3
    while len(data) < 44100 * 4 and time.monotonic() < deadline:
        ready, _, _ = select.select([child.stdout], [], [], 0.1)
        if ready:
            data += os.read(child.stdout.fileno(), 65536)
    child.kill()
    child.wait()
    samples = array.array("h", data[:len(data) // 2 * 2])
    if not samples:
        return -math.inf
    rms = math.sqrt(sum(s * s for s in samples) / len(samples))
    return 20 * math.log10(rms / 32768) if rms > 0 else -math.inf


def play(command, env, seconds):
    """(CPU % of a core, wake-ups a second, {thread: (wakes/s, CPU %)}, dBFS heard) of steady play."""
    child = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        time.sleep(SETTLE)
        before, start = threads(child.pid), time.monotonic()
        level = monitor_level(env)
        time.sleep(max(0.0, seconds - (time.monotonic() - start)))
        after, span = threads(child.pid), time.monotonic() - start
        if child.poll() is not None:
            raise RuntimeError("%s ended early (exit %s)" % (command[0], child.returncode))
    finally:
        if child.poll() is None:
            os.killpg(child.pid, signal.SIGINT)
            try:
                child.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(child.pid, signal.SIGKILL)
                child.wait()
    parts = {}
    for tid, (name, switches, ns) in after.items():
        if tid in before:
            wakes, cpu = (switches - before[tid][1]) / span, (ns - before[tid][2]) / span / 1e7
            old = parts.get(name, (0.0, 0.0))
            parts[name] = (old[0] + wakes, old[1] + cpu)
    return (sum(p[1] for p in parts.values()), sum(p[0] for p in parts.values()), parts, level)


def status_line_cpu(modplay, module, seconds, folder, terminal):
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
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--module", default=None, help="default: build/benchmods/bench4-long.mod")
    parser.add_argument("--seconds", type=float, default=20, help="seconds of steady play measured (default 20)")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--no-status-line", action="store_true", help="leave out the status line's cost")
    args = parser.parse_args()
    modplay = os.path.join(args.build, "frontends", "modplay", "modplay")
    module = os.path.abspath(args.module or os.path.join(args.build, "benchmods", "bench4-long.mod"))
    for path in (modplay, module):
        if not os.path.exists(path):
            sys.exit("live: %s is missing: build first (scripts/build)" % path)
    install([("xmp", "xmp"), ("openmpt123", "openmpt123"), ("pulseaudio", "pulseaudio"), ("parec", "pulseaudio-utils")])

    players = [
        ("modplay", lambda: [modplay, "-q", "--loop", module]),
        ("xmp", lambda: ["xmp", "-q", "--norc", "--nocmd", "-d", "pulseaudio", "--loop", module]),
        ("openmpt123", lambda: ["openmpt123", "-q", "--batch", "--driver", "pulseaudio", "--repeat", "-1", module]),
    ]
    load = os.getloadavg()
    with tempfile.TemporaryDirectory() as folder:
        server = None
        env = dict(os.environ)
        if server_answers(env):
            device = "the session's PulseAudio server (%s)" % env.get("PULSE_SERVER", "default")
        else:
            server = PrivateServer(folder)
            env = server.env
            device = "a private PulseAudio with a null sink"
        env["SDL_AUDIODRIVER"] = "pulseaudio"
        try:
            results = {name: [] for name, _ in players}
            for _ in range(args.runs):
                for name, command in players:
                    results[name].append(play(command(), env, args.seconds))
        finally:
            if server:
                server.stop()
        print("live play of %s, %.0f s of steady play a run, %d runs interleaved, through %s"
              % (os.path.basename(module), args.seconds, args.runs, device))
        print("%-12s%14s%16s%12s   threads in the last run (wake-ups/s, CPU %%)" % ("player", "CPU % core", "wake-ups/s", "heard"))
        for name, _ in players:
            runs = results[name]
            cpu = statistics.median(r[0] for r in runs)
            wakes = statistics.median(r[1] for r in runs)
            heard = min(r[3] for r in runs)
            parts = ", ".join("%s %.1f/%.3f" % (t, w, c) for t, (w, c) in sorted(runs[-1][2].items()))
            print("%-12s%14.3f%16.1f%9.1f dB   %s" % (name, cpu, wakes, heard, parts))
            if heard < -40:
                sys.exit("live: %s was not heard on the device (%.1f dBFS)" % (name, heard))
        modplay_cpu = statistics.median(r[0] for r in results["modplay"])
        xmp_cpu = statistics.median(r[0] for r in results["xmp"])
        modplay_wakes = statistics.median(r[1] for r in results["modplay"])
        print("goals: modplay's CPU at or under xmp's: %s (%.3f %% against %.3f %%); at most about 100 wake-ups a "
              "second: %s (%.1f)" % ("met" if modplay_cpu <= xmp_cpu else "NOT met", modplay_cpu, xmp_cpu,
                                      "met" if modplay_wakes <= 100 else "NOT met", modplay_wakes))

        if not args.no_status_line:
            for _ in range(2):
                on = status_line_cpu(modplay, module, 10, folder, True)
                off = status_line_cpu(modplay, module, 10, folder, False)
                print("status line: 10 s live, %.3f CPU s on a terminal, %.3f without: %.2f %% of a core" %
                      (on, off, 100 * (on - off) / 10))
    print("load average before: %.2f %.2f %.2f, after: %.2f %.2f %.2f, on %d cores"
          % (load + os.getloadavg() + (os.cpu_count(),)))


if __name__ == "__main__":
    main()
