#!/usr/bin/env bash
# Builds the bench preset and runs every benchmark in one go, then prints
# each ratio counter (names with "_over_") again in one table. Arguments go
# to every benchmark program (e.g. --benchmark_filter=Room).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset bench >/dev/null
cmake --build --preset bench -j4

out=build/bench/results
rm -rf "$out"
mkdir -p "$out"
status=0
for exe in build/bench/bench/bench_*; do
    [[ -x $exe && -f $exe ]] || continue
    name=$(basename "$exe")
    echo "== $name"
    # The game's log lines go to a file of their own.
    if ! "$exe" --benchmark_out="$out/$name.json" --benchmark_out_format=json "$@" 2>"$out/$name.log"; then
        echo "$name failed; see $out/$name.log" >&2
        status=1
    fi
done

echo
echo "== ratios"
for json in "$out"/*.json; do
    jq -r '.benchmarks[] | .name as $n | to_entries[]
           | select((.key | test("_over_")) and (.value | type) == "number")
           | "\($n)\t\(.key)\t\(.value)"' "$json"
done | awk -F '\t' '{ printf "%-45s %-26s %.4g\n", $1, $2, $3 }'
exit $status
