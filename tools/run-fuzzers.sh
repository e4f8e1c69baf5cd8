#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for the given seconds, all at once, and prints each
# one's executions per second and coverage. Usage: tools/run-fuzzers.sh BUILD_DIR SECONDS
# The corpora grow under BUILD_DIR/fuzz-corpus (seeded from tests/fuzz/seeds and the game's own
# data files); a finding is kept under BUILD_DIR/fuzz-findings and makes the script fail.
set -uo pipefail

build=${1:?build folder}
seconds=${2:?seconds}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
bin="$build/tests/fuzz"
corpus="$build/fuzz-corpus"
findings="$build/fuzz-findings"
logs="$build/fuzz-logs"
mkdir -p "$corpus" "$findings" "$logs"

# Target, then its seed files.
declare -A seeds=(
    [ride_file]="$source_dir/tests/fuzz/seeds/ride_file $source_dir/tests/app/ParkStartRide.json"
    [preference_file]="$source_dir/tests/fuzz/seeds/preference_file"
    [input_definition]="$source_dir/assets/Inputs.json"
    [animator]="$source_dir/assets/animators"
    [run_file]="$source_dir/tests/fuzz/seeds/run_file"
)

pids=()
for target in ride_file preference_file input_definition animator run_file; do
    mkdir -p "$corpus/$target"
    for seed in ${seeds[$target]}; do
        if [ -d "$seed" ]; then cp -n "$seed"/* "$corpus/$target/" 2>/dev/null; else cp -n "$seed" "$corpus/$target/"; fi
    done
    "$bin/fuzz_$target" "$corpus/$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -dict="$source_dir/tests/fuzz/json.dict" -artifact_prefix="$findings/$target-" -print_final_stats=1 \
        >"$logs/$target.log" 2>&1 &
    pids+=($!)
done

status=0
i=0
for target in ride_file preference_file input_definition animator run_file; do
    wait "${pids[$i]}" || status=1
    i=$((i + 1))
    log="$logs/$target.log"
    execs=$(grep -o 'average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$')
    runs=$(grep -o 'number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
    last=$(grep -E '^#[0-9]+' "$log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' <<<"$last" | grep -o '[0-9]*')
    ft=$(grep -o 'ft: [0-9]*' <<<"$last" | grep -o '[0-9]*')
    corp=$(grep -o 'corp: [0-9]*' <<<"$last" | grep -o '[0-9]*')
    printf '%-17s %10s runs  %7s exec/s  cov %5s edges  ft %6s  corpus %5s\n' \
        "$target" "${runs:-?}" "${execs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}"
done
if ls "$findings"/* >/dev/null 2>&1; then
    echo "findings (inputs that crashed a target):"
    ls "$findings"
    status=1
fi
exit $status
