# Shared pieces of the shell benchmarks, sourced by them: private servers, the data sources,
# timed runs that fail the bench loudly, and the report of interleaved paired ratios.
# The sourcing script sets `top` (the checkout) and `build`, and runs with `set -euo pipefail`.

# Makes $work, starts the private PostgreSQL and MariaDB servers, and stops them and removes
# $work when the script ends, however it ends.
bench_setup() {  # name
  work=$(mktemp -d "/tmp/sabrel-$1-bench-XXXXXX")
  chmod 755 "$work"
  trap bench_teardown EXIT
  # The servers' folders are kept apart from any a calling test run exported, so that only the
  # bench's own servers are stopped at its end.
  local servers
  servers=$("$top/tools/pg-test-server" start) || bench_fail "the PostgreSQL test server did not start"
  eval "$servers"
  bench_pg_dir=$SABREL_PG_DIR
  servers=$("$top/tools/maria-test-server" start) || bench_fail "the MariaDB test server did not start"
  eval "$servers"
  bench_maria_dir=$SABREL_MARIA_DIR
  export ODBCSYSINI=$work ODBCINI=$work/odbc.ini QT_QPA_PLATFORM=offscreen HOME=$work
  cat > "$work/odbcinst.ini" <<INI
[SQLite3]
Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so
[PostgreSQL]
Driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so
[MariaDB]
Driver=/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so
Threading=0
DontDLClose=1
INI
  # PostgreSQL through a cursor in blocks of the data source's 1,000 rows, as a careful client
  # reads a large result. The logins stand in the data sources: a tool given no password uses
  # them (a template that stores a password derives its cipher key every run).
  cat > "$work/odbc.ini" <<INI
[BenchSqlite]
Driver=SQLite3
Database=$work/bench.db
Timeout=5000
[BenchPg]
Driver=PostgreSQL
Servername=$SABREL_PG_HOST
Port=$SABREL_PG_PORT
Database=sabrel_test
UseDeclareFetch=1
Fetch=1000
Username=$SABREL_PG_USER
Password=$SABREL_PG_PASSWORD
[BenchMaria]
Driver=MariaDB
Server=$SABREL_MARIA_HOST
Port=$SABREL_MARIA_PORT
Database=sabrel_test
CHARSET=utf8mb4
USER=$SABREL_MARIA_USER
PASSWORD=$SABREL_MARIA_PASSWORD
INI
  chmod 600 "$work/odbc.ini"
}

bench_teardown() {
  local status=$?
  [ -n "${bench_pg_dir:-}" ] && "$top/tools/pg-test-server" stop "$bench_pg_dir"
  [ -n "${bench_maria_dir:-}" ] && "$top/tools/maria-test-server" stop "$bench_maria_dir"
  rm -rf "$work"
  [ "$status" -eq 0 ] || echo "BENCH FAILED (exit $status): $0" >&2
  exit "$status"
}

bench_fail() {
  echo "BENCH FAILED: $*" >&2
  exit 1
}

sqlite_sql() { sqlite3 "$work/bench.db" "$@"; }
pg_sql() {
  PGPASSWORD=$SABREL_PG_PASSWORD psql -X -q -A -t -v ON_ERROR_STOP=1 -h "$SABREL_PG_HOST" \
    -p "$SABREL_PG_PORT" -U "$SABREL_PG_USER" -d sabrel_test "$@"
}
maria_sql() {
  mariadb --no-defaults -N -B -S "$SABREL_MARIA_SOCKET" -u "$SABREL_MARIA_USER" \
    -p"$SABREL_MARIA_PASSWORD" --default-character-set=utf8mb4 sabrel_test "$@"
}
# Runs SQL on the server of a bench data source.
source_sql() {  # dsn sql-args...
  local dsn=$1; shift
  case $dsn in
    BenchSqlite) sqlite_sql "$@" ;;
    BenchPg) pg_sql -c "$@" ;;
    BenchMaria) maria_sql -e "$@" ;;
    *) bench_fail "no server for $dsn" ;;
  esac
}
# The user and password of a bench data source, as "user password" words.
source_login() {  # dsn
  case $1 in
    BenchSqlite) echo "bench x" ;;
    BenchPg) echo "$SABREL_PG_USER $SABREL_PG_PASSWORD" ;;
    BenchMaria) echo "$SABREL_MARIA_USER $SABREL_MARIA_PASSWORD" ;;
  esac
}

# A new series of rounds: forgets the times and notes the load.
bench_begin() {
  : > "$work/times"
  loadBefore=$(cut -d' ' -f1-3 /proc/loadavg)
}

# One timed run of TOOL; appends "TOOL wall processor peak-kB" to $work/times. The times are read
# to the millisecond: /usr/bin/time's hundredths would move a run of a fifth of a second by 5 % a
# tick. A run that fails fails the bench with its messages.
bench_run() {  # tool command args...
  local tool=$1; shift
  local TIMEFORMAT='%3R %3U %3S'
  { time /usr/bin/time -f "%M" -o "$work/memory.txt" "$@" > "$work/stdout.txt" 2> "$work/err.txt"; } 2> "$work/time.txt" \
    || { cat "$work/stdout.txt" "$work/err.txt" >&2; bench_fail "$tool failed: $*"; }
  local secs user system mem
  # The shell writes its times with the locale's decimal mark.
  read -r secs user system < <(tr , . < "$work/time.txt")
  read -r mem < "$work/memory.txt"
  echo "$tool $secs $(awk "BEGIN{print $user + $system}") $mem" >> "$work/times"
}

# Prints the rounds of bench_run: per tool the median wall and processor time and the peak memory;
# per tool but the anchor the median of each round's paired ratio to the anchor with its lowest
# and highest; the load before and after.
bench_report() {  # label anchor tools...
  local label=$1 anchor=$2; shift 2
  echo "$label; load average before $loadBefore, after $(cut -d' ' -f1-3 /proc/loadavg)"
  awk -v tools="$*" -v anchor="$anchor" '
    function sort(a, count,   i, j, t) {
      for (i = 2; i <= count; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    }
    function median(list,   count, a) {
      count = split(list, a, " "); sort(a, count)
      return count % 2 ? a[(count + 1) / 2] : (a[count / 2] + a[count / 2 + 1]) / 2
    }
    function spread(list,   count, a) { count = split(list, a, " "); sort(a, count); return sprintf("%.2f-%.2f", a[1], a[count]) }
    { wall[$1, ++n[$1]] = $2; cpu[$1, n[$1]] = $3; mem[$1] = $4 > mem[$1] ? $4 : mem[$1] }
    END {
      count = split(tools, list, " ")
      for (t = 1; t <= count; t++) {
        tool = list[t]; w = ""; c = ""; rw = ""; rc = ""
        for (k = 1; k <= n[tool]; k++) {
          w = w " " wall[tool, k]; c = c " " cpu[tool, k]
          rw = rw " " (wall[tool, k] + 0.001) / (wall[anchor, k] + 0.001)
          rc = rc " " (cpu[tool, k] + 0.001) / (cpu[anchor, k] + 0.001)
        }
        printf "  %-8s median wall %7.3f s  processor %7.3f s  peak %7d kB", tool, median(w), median(c), mem[tool]
        if (tool != anchor)
          printf "  | /%s wall %.2f (%s) processor %.2f (%s)", anchor, median(rw), spread(rw), median(rc), spread(rc)
        printf "\n"
      }
    }' "$work/times"
}

# Fails the bench unless two files hold the same bytes.
bench_same_bytes() {  # what file-a file-b
  cmp -s "$2" "$3" || { cmp "$2" "$3" >&2 || true; bench_fail "$1: $2 and $3 differ"; }
}
