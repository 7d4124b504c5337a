#!/usr/bin/env bash
# The real-time mode's CPU use while the show plays: brontile in a window
# under Xvfb (software rendering, sound to SDL's file driver), measured per
# thread over a stretch of the show. Usage: bench/show/realtime_cpu.sh [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
display=":$((100 + $$ % 400))"
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp 2>/dev/null &
xvfb=$!
sleep 1
cd "$root/build/data"
DISPLAY=$display SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/sound.raw SDL_RENDER_DRIVER=software \
  SDL_FRAMEBUFFER_ACCELERATION=0 "$root/build/frontends/brontile/brontile" >/dev/null 2>&1 &
show=$!
sleep 3
snapshot() { for t in /proc/$show/task/*; do echo "$(basename "$t") $(awk '{print $14+$15}' "$t/stat")"; done | sort; }
snapshot >"$work/a"
sleep "$seconds"
snapshot >"$work/b"
kill -TERM $show; wait $show 2>/dev/null || true
kill $xvfb; wait $xvfb 2>/dev/null || true
hz=$(getconf CLK_TCK)
join "$work/a" "$work/b" | awk -v s="$seconds" -v hz="$hz" '{ total += $3 - $2 } END {
  printf "brontile in real time: %.1f %% of one core over %d s of the show\n", 100 * total / (s * hz), s }'
