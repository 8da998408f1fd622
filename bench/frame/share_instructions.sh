#!/usr/bin/env bash
# The engine's share over bare Bullet on the heaviest level in instructions, which the machine's
# load does not move: bot_level_bench's two plays, each under callgrind on its own (the two run side
# by side), split as the benchmark splits its wall times:
#   engine as played  = the physics system's fixed step less the game's contact and trigger handlers
#   Bullet's stepping = its stepSimulation less the engine's tick inside it and less the engine's own
#                       work Bullet calls for each pair: its pair filter, and its near callback's
#                       deciding (all of that callback but Bullet's narrowphase)
# and the goal's ratio, the engine as played over the bare play's Bullet stepping.
#   bench/frame/share_instructions.sh [build/release/bench/frame/bot_level_bench]
#   GF_BENCH_FRAMES=1500 bench/frame/share_instructions.sh   # the first 1,500 frames of play only
set -euo pipefail
program=${1:-build/release/bench/frame/bot_level_bench}
dir=$(mktemp -d)
for play in played bare; do
  GF_BENCH_PLAY=$play valgrind --tool=callgrind --callgrind-out-file="$dir/$play.cg" \
    --toggle-collect='*MeasuredFrame*' "$program" > "$dir/$play.txt" 2> "$dir/$play.err" &
done
wait
for play in played bare; do
  head -1 "$dir/$play.txt"
  callgrind_annotate --inclusive=yes --threshold=100 "$dir/$play.cg" > "$dir/$play.functions" 2>/dev/null
done
python3 - "$dir" <<'PY'
import re, sys
d = sys.argv[1]
wanted = {
    "fixed": "gf::engine::PhysicsSystem::OnFixedStep(",
    "contacts": "TimedEvents::OnContactEnter(",
    "triggers": "TimedEvents::OnTriggerEntry(",
    "simulation": "btDiscreteDynamicsWorld::stepSimulation(",
    "tick": "::OnInternalTick(",
    "near": "::NarrowphaseWhereBoundsMeet(",
    "bulletNear": "btCollisionDispatcher::defaultNearCallback(",
    "filter": "gf::engine::LayerPairFilter::needBroadphaseCollision(",
    "readBack": "gf::engine::PhysicsSystem::ReadBackDynamicBodies(",
    "sweeps": "gf::engine::PhysicsWorld::Impl::SweepFastBodies(",
}
def costs(play):
    found = {k: 0 for k in wanted}
    for line in open(f"{d}/{play}.functions"):
        m = re.match(r"\s*([\d,]+)\s+\([\s\d.]+%\)\s+\S*?:(.*)", line)
        if not m:
            continue
        n, name = int(m.group(1).replace(",", "")), m.group(2)
        for k, w in wanted.items():
            if w in name and "'" not in name.split("(")[0]:
                found[k] = max(found[k], n)
    engine = found["fixed"] - found["contacts"] - found["triggers"]
    deciding = found["near"] - found["bulletNear"] + found["filter"]
    bullet = found["simulation"] - found["tick"] - deciding
    return found, engine, bullet, deciding
G = 1e9
pf, pe, pb, pd = costs("played")
bf, be, bb, bd = costs("bare")
print(f"as played   engine {pe/G:.3f} G   Bullet's own stepping {pb/G:.3f} G   the engine's part {(pe-pb)/G:.3f} G: "
      f"tick {pf['tick']/G:.3f} (sweeps {pf['sweeps']/G:.3f}), pair filter and near callback's deciding {pd/G:.3f}, "
      f"read-back {pf['readBack']/G:.3f}, the rest {(pe-pb-pf['tick']-pd-pf['readBack'])/G:.3f}")
print(f"bare play   engine {be/G:.3f} G   Bullet's own stepping with its own narrowphase {bb/G:.3f} G")
print(f"engine over bare Bullet in instructions   {pe/G:.3f} G over {bb/G:.3f} G = {pe/bb:.3f} (goal <= 1.15)")
PY
if [ -n "${KEEP_DUMPS:-}" ]; then echo "dumps kept in $dir"; else rm -rf "$dir"; fi
