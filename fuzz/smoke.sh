#!/usr/bin/env bash
# A short fixed-time pass of every fuzz target over its seed corpus:
# fuzz/smoke.sh BUILD_DIR SECONDS. New inputs go to a scratch folder that is
# removed afterwards, so the checked-in corpus stays as it is; a crash, leak,
# hang or sanitizer report fails the pass and leaves its input in BUILD_DIR.
set -euo pipefail
build=$1
seconds=$2
cd "$(dirname "$0")/.."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for target in loader playback card picture; do
  mkdir -p "$scratch/$target" "$build/fuzz/artifacts"
  if ! "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$build/fuzz/artifacts/${target}-" "$scratch/$target" "fuzz/corpus/$target" \
      >"$scratch/$target.log" 2>&1; then
    tail -n 40 "$scratch/$target.log" >&2
    echo "fuzz: ${target}_fuzzer failed; its input is in $build/fuzz/artifacts" >&2
    exit 1
  fi
  grep -Eo '#[0-9]+[[:space:]]+DONE[[:space:]]+cov: [0-9]+ ft: [0-9]+' "$scratch/$target.log" |
    sed -E "s/#([0-9]+)[[:space:]]+DONE[[:space:]]+cov: ([0-9]+) ft: ([0-9]+)/fuzz: ${target}_fuzzer: \1 runs in $seconds s, cov \2 ft \3/"
done
