# Shell functions that start a PostgreSQL and a Redis server of their own under a folder,
# on loopback, for scripts/with-services and scripts/cluster. Sourced, not run.
# PostgreSQL refuses to run as root, so as root its cluster belongs to nobody.

# A free loopback port, asked of the kernel.
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

pg_owner=""
if [ "$(id -u)" -eq 0 ]; then pg_owner=nobody; fi
as_pg_owner() { if [ -n "$pg_owner" ]; then runuser -u "$pg_owner" -- "$@"; else "$@"; fi; }

# The folder of initdb and pg_ctl, or nothing.
find_pg_bin() {
  if command -v initdb >/dev/null && command -v pg_ctl >/dev/null; then dirname "$(command -v initdb)"; return; fi
  local d
  for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    if [ -x "$d/initdb" ] && [ -x "$d/pg_ctl" ]; then echo "$d"; return; fi
  done
}

# start_postgres DIR [durable [CPUS]]: a cluster in DIR/pg, on those cores if given; sets
# PG_URL. Without "durable" it skips fsync (throw-away data for tests).
start_postgres() {
  local dir="$1" durable="${2:-}" cpus="${3:-}" bin port extra=""
  bin="$(find_pg_bin)"
  [ -n "$bin" ] || return 3
  mkdir -p "$dir/pg" "$dir/pgsock"
  [ -z "$pg_owner" ] || chown "$pg_owner" "$dir/pg" "$dir/pgsock"
  port="$(free_port)"
  as_pg_owner "$bin/initdb" -D "$dir/pg" -U qilaa -A trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; return 1; }
  [ -n "$durable" ] || extra="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
  local pin=()
  [ -z "$cpus" ] || pin=(taskset -c "$cpus")
  as_pg_owner "${pin[@]}" "$bin/pg_ctl" -D "$dir/pg" -l "$dir/pgsock/log" -w -t 30 \
    -o "-k $dir/pgsock -c listen_addresses=127.0.0.1 -p $port -c max_connections=400 $extra" \
    start >/dev/null || { cat "$dir/pgsock/log" >&2; return 1; }
  PG_BIN="$bin"
  PG_URL="postgresql://qilaa@127.0.0.1:$port/postgres"
}

stop_postgres() {
  local dir="$1" bin
  bin="$(find_pg_bin)"
  if [ -n "$bin" ] && [ -f "$dir/pg/postmaster.pid" ]; then
    as_pg_owner "$bin/pg_ctl" -D "$dir/pg" -m immediate stop >/dev/null 2>&1 || true
  fi
}

# on_cpus LIST COMMAND...: COMMAND on those cores only (taskset's list form, "0-13");
# with an empty LIST, wherever the kernel likes.
on_cpus() {
  local cpus="$1"; shift
  if [ -n "$cpus" ]; then taskset -c "$cpus" "$@"; else "$@"; fi
}

# start_redis DIR [CPUS]: a Redis in DIR without persistence, on those cores if given;
# sets REDIS_URL.
start_redis() {
  local dir="$1" cpus="${2:-}" port
  command -v redis-server >/dev/null || return 3
  port="$(free_port)"
  on_cpus "$cpus" redis-server --port "$port" --bind 127.0.0.1 --save '' --appendonly no --daemonize yes \
    --pidfile "$dir/redis.pid" --logfile "$dir/redis.log" --dir "$dir" >/dev/null
  for _ in $(seq 200); do
    redis-cli -p "$port" ping >/dev/null 2>&1 && break
    sleep 0.05
  done
  REDIS_URL="redis://127.0.0.1:$port"
}

stop_redis() {
  local dir="$1"
  if [ -f "$dir/redis.pid" ]; then kill "$(cat "$dir/redis.pid")" 2>/dev/null || true; fi
}
