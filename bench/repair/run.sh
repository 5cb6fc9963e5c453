#!/usr/bin/env bash
# Archive and restore benchmark: the window's own handlers (offscreen, log
# pane filled) against gbak through the same Services Manager, alternately,
# on a database of about 200 MB whose verbose report runs to many thousand
# lines; then the log pane's cost per line for 20,000 and 200,000 lines.
# Goals: each ratio of medians <= 1.05; log cost per line ratio <= 1.5.
#
# Environment: BENCH_BUILD (default <repo>/build/bench-repair), BENCH_DIR
# (where the database is kept between runs, default /var/tmp/kalvetor-bench),
# BENCH_ROUNDS (5), BENCH_TABLES (3000), BENCH_ROWS (700000).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/scripts/setup.sh"
kv_install_packages
kv_start_server
kv_load_credentials

build=${BENCH_BUILD:-$root/build/bench-repair}
folder=${BENCH_DIR:-/var/tmp/kalvetor-bench}
rounds=${BENCH_ROUNDS:-5}
tables=${BENCH_TABLES:-3000}
rows=${BENCH_ROWS:-700000}
database=$folder/bench.fdb

cmake -S "$root/bench/repair" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

mkdir -p "$folder"
chmod 0777 "$folder"
if [ ! -f "$database" ]; then
  echo "Making $database: $tables small tables and one table of $rows rows ..."
  script=$(mktemp)
  trap 'rm -f "$script"' EXIT
  {
    echo "create database 'localhost:$database' page_size 8192;"
    echo "create table big (id integer not null primary key, code varchar(20), note varchar(200));"
    for i in $(seq 1 "$tables"); do
      echo "create table t$i (id integer not null primary key, name varchar(30));"
      echo "create index t${i}_name on t$i (name);"
    done
    echo "commit;"
    echo "set term ^;"
    echo "execute block as declare i integer = 0; begin"
    echo "  while (i < $rows) do begin"
    echo "    insert into big values (:i, 'C' || :i, lpad('', 200, 'kalvetor ' || :i));"
    echo "    i = i + 1; end end^"
    echo "set term ;^"
    echo "commit;"
    echo "create index big_code on big (code);"
    echo "commit;"
  } > "$script"
  if ! isql-fb -q -b -i "$script" >/dev/null; then
    rm -f "$database"
    exit 1
  fi
  chmod 0666 "$database"
fi
ls -l "$database"

QT_QPA_PLATFORM=offscreen "$build/repair_bench" "$database" "$rounds"
