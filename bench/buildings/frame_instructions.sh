#!/usr/bin/env bash
# Instructions a frame of part_release_bench's measured frames, under callgrind (each frame is
# written to a dump of its own): the dearest frame, the median and the frames at 1, 2 and 3 s.
# Arguments go to the benchmark (default --runs 1 --pieces 300 --without-before: one wall, one run).
#   bench/buildings/frame_instructions.sh [build/release/bench/buildings/part_release_bench] [args]
set -euo pipefail
program=${1:-build/release/bench/buildings/part_release_bench}
shift || true
args=("$@")
[ ${#args[@]} -eq 0 ] && args=(--runs 1 --pieces 300 --without-before)
dir=$(mktemp -d)
valgrind --tool=callgrind --callgrind-out-file="$dir/cg" --toggle-collect='*MeasuredHitFrames*' \
  "$program" "${args[@]}" > "$dir/out.txt" 2>/dev/null
grep -E "dearest|not asleep" "$dir/out.txt" | head -3 || true
# Dumps are numbered in order (cg.1, cg.2, ...); each holds one frame's "summary:" line.
ls "$dir" | grep -E '^cg\.[0-9]+$' | sort -t. -k2 -n | while read -r f; do
  awk '/^summary:/ {print $2}' "$dir/$f"
done > "$dir/frames.txt"
python3 - "$dir/frames.txt" <<'PY'
import sys
frames = [int(l) for l in open(sys.argv[1]) if l.strip()]
if not frames:
    sys.exit("no frame dumps (was the benchmark built with valgrind's headers?)")
s = sorted(frames)
worst = max(range(len(frames)), key=lambda i: frames[i])
at = lambda i: frames[i] / 1e6 if i < len(frames) else float("nan")
print(f"{len(frames)} frames: dearest {frames[worst]/1e6:.1f} M instructions (frame {worst}), "
      f"median {s[len(s)//2]/1e6:.1f} M, total {sum(frames)/1e9:.2f} G")
print(f"first frames: {' '.join(f'{f/1e6:.1f}' for f in frames[:12])}")
print(f"at 1 s {at(60):.1f} M, 2 s {at(120):.1f} M, 3 s {at(179):.1f} M")
PY
if [ -n "${KEEP_DUMPS:-}" ]; then echo "dumps kept in $dir"; else rm -rf "$dir"; fi
