#!/usr/bin/env bash
# Makes the demo database (once) and prints its path. The folder is one that
# both the Firebird server and the user can read and write.
set -euo pipefail
folder=${KALVETOR_DEMO_DIR:-/var/tmp/kalvetor-demo}
database=$folder/demo.fdb
mkdir -p "$folder"
chmod 0777 "$folder"
if [ ! -f "$database" ]; then
  script=$(mktemp)
  trap 'rm -f "$script"' EXIT
  cat > "$script" <<SQL
create database 'localhost:$database' page_size 8192 default character set utf8;
create table kupac (id integer not null primary key, naziv varchar(60) not null, grad varchar(40));
create table artikl (id integer not null primary key, naziv varchar(60) not null, cijena numeric(12,2));
create table racun (id integer not null primary key, kupac_id integer not null references kupac (id), datum date not null);
create table stavka (id integer not null primary key, racun_id integer not null references racun (id),
                     artikl_id integer not null references artikl (id), kolicina integer not null);
create index kupac_grad on kupac (grad);
create index artikl_naziv on artikl (naziv);
create descending index racun_datum on racun (datum);
commit;
set term ^;
execute block as
  declare i integer = 1;
begin
  while (i <= 200) do begin
    insert into kupac values (:i, 'Kupac ' || :i, case mod(:i, 4) when 0 then 'Zagreb' when 1 then 'Split' when 2 then 'Rijeka' else 'Osijek' end);
    insert into artikl values (:i, 'Artikl ' || :i, :i * 1.25);
    i = i + 1;
  end
  i = 1;
  while (i <= 2000) do begin
    insert into racun values (:i, mod(:i, 200) + 1, dateadd(mod(:i, 365) day to date '2026-01-01'));
    insert into stavka values (:i, :i, mod(:i * 7, 200) + 1, mod(:i, 9) + 1);
    i = i + 1;
  end
end^
set term ;^
commit;
alter index kupac_grad inactive;
alter index artikl_naziv inactive;
commit;
SQL
  isql-fb -q -b -i "$script" >/dev/null
  chmod 0666 "$database"
fi
echo "$database"
