#!/bin/sh
# Monkey soak: random rides (loamline-sim --monkey SEED) on "jump", "park" and "drop:6", several at
# a time, and a count of what went wrong. Usage: tools/soak.sh SIM RIDES_PER_SCENE SECONDS JOBS
# Exit 1 when any ride produced a non-finite value, left the world, left a crash without a
# respawn (the last crash of a ride may still be waiting for its own) or failed to run.
set -eu
sim=$1
rides=${2:-100}
seconds=${3:-60}
jobs=${4:-2}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

for scene in jump park drop:6; do
    seq 1 "$rides" | xargs -P "$jobs" -I SEED sh -c \
        '"$1" --scene "$2" --seconds "$3" --monkey SEED --summary >"$4/$2-SEED.json" 2>/dev/null; echo $? >"$4/$2-SEED.rc"' \
        soak "$sim" "$scene" "$seconds" "$out"
done

failed=0
for scene in jump park drop:6; do
    nan=0; left=0; through=0; errors=0; stuck=0; crashes=0
    for seed in $(seq 1 "$rides"); do
        rc=$(cat "$out/$scene-$seed.rc")
        json="$out/$scene-$seed.json"
        if grep -q '"nan_detected": true' "$json"; then nan=$((nan + 1)); echo "$scene seed $seed: not finite"; fi
        if ! grep -q '"out_of_world": 0' "$json"; then left=$((left + 1)); echo "$scene seed $seed: left the world"; fi
        if ! grep -q '"fall_throughs": 0' "$json"; then through=$((through + 1)); echo "$scene seed $seed: fell through"; fi
        if [ "$rc" != 0 ] && [ "$rc" != 3 ]; then errors=$((errors + 1)); echo "$scene seed $seed: exit $rc"; fi
        c=$(sed -n 's/.*"crashes": \([0-9]*\).*/\1/p' "$json"); r=$(sed -n 's/.*"respawns": \([0-9]*\).*/\1/p' "$json")
        crashes=$((crashes + ${c:-0}))
        if [ "${c:-0}" -gt $((${r:-0} + 1)) ]; then stuck=$((stuck + 1)); echo "$scene seed $seed: a crash without a respawn"; fi
    done
    echo "$scene: $rides rides of ${seconds} s, $nan not finite, $left out of the world ($through through the ground), $crashes crashes, $stuck left without a respawn, $errors failed to run"
    [ $((nan + left + errors + stuck)) -eq 0 ] || failed=1
done
exit $failed
