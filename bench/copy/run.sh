#!/usr/bin/env bash
# Copy benchmark: CopyWithProgress (with a shown gauge, events processed)
# against dd bs=16k conv=fsync on the same file, alternately, and the ratio
# of their medians. Goal: CopyWithProgress within 1.15 x dd.
#
# Environment: BENCH_BUILD (build folder, default <repo>/build/bench-copy),
# BENCH_DIR (where the files go, default /tmp), BENCH_SIZE_MIB (1024),
# BENCH_RUNS (runs of each, 5).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${BENCH_BUILD:-$root/build/bench-copy}
size_mib=${BENCH_SIZE_MIB:-1024}
runs=${BENCH_RUNS:-5}

cmake -S "$root/bench/copy" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

work=$(mktemp -d "${BENCH_DIR:-/tmp}/kalvetor-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
source_file=$work/source.fdb
copy_file=$work/copy.fdb

avail_kib=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
if [ "$avail_kib" -lt $(( size_mib * 1024 * 5 / 2 )) ]; then
  echo "Not enough room in $work for two files of $size_mib MiB." >&2
  exit 1
fi

echo "Making a source of $size_mib MiB of random bytes in $work ..."
head -c "$(( size_mib * 1024 * 1024 ))" /dev/urandom > "$source_file"
sync

# Cold caches for every run when we may drop them; otherwise every run
# after the first finds the source warm, for both tools alike.
if (sync && echo 3 > /proc/sys/vm/drop_caches) 2>/dev/null; then
  cache="cold (page cache dropped before each run)"
  drop() { sync; echo 3 > /proc/sys/vm/drop_caches; sleep 1; }
else
  cache="warm (page cache cannot be dropped here)"
  drop() { sync; sleep 1; }
  cat "$source_file" > /dev/null
fi

now() { date +%s.%N; }

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

run_copy() {
  rm -f "$copy_file"; drop
  local t
  t=$("$build/copy_bench" "$source_file" "$copy_file" 2>/dev/null)
  cmp -s "$source_file" "$copy_file" || { echo "a copy differs from the source" >&2; exit 1; }
  copy_times+=("$t")
}

run_dd() {
  rm -f "$copy_file"; drop
  local start
  start=$(now)
  dd if="$source_file" of="$copy_file" bs=16k conv=fsync status=none
  dd_times+=("$(awk -v a="$start" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }')")
}

export QT_QPA_PLATFORM=offscreen
copy_times=()
dd_times=()
for run in $(seq 1 "$runs"); do
  # Alternate which goes first, so that neither always follows the other's deletion.
  if (( run % 2 )); then run_copy; run_dd; else run_dd; run_copy; fi
  echo "run $run: CopyWithProgress ${copy_times[-1]} s, dd ${dd_times[-1]} s"
done

copy_median=$(printf '%s\n' "${copy_times[@]}" | median)
dd_median=$(printf '%s\n' "${dd_times[@]}" | median)
ratio=$(awk -v c="$copy_median" -v d="$dd_median" 'BEGIN { printf "%.3f", c / d }')
verdict=$(awk -v r="$ratio" 'BEGIN { print (r <= 1.15) ? "within" : "OVER" }')

echo "file: $size_mib MiB, $runs runs each, caches $cache"
echo "median CopyWithProgress: $copy_median s"
echo "median dd bs=16k conv=fsync: $dd_median s"
echo "ratio: $ratio ($verdict the goal of 1.15)"
