#!/usr/bin/env bash
# Measures the backend's HTTP endpoints with wrk, side by side with nginx serving a tiny
# static file to the same client, and optionally with another build of the server (the
# one before a change) in the same run. For each server and endpoint it prints requests
# per second, p50 and p99 latency and the server's CPU time per request.
#
#   bench/http_compare.sh [--server BIN] [--baseline BIN] [--threads N] [--seconds S]
#                         [--connections C] [--wrk-threads T] [--endpoints "check question ..."]
#                         [--instructions]
#
# --instructions: instead of timing, runs each server under callgrind (one worker, one
# wrk connection) and prints the instructions it executed per request, a figure that
# other work on the machine does not change.
#
# Endpoints: check (network/rpc/check), question (question/get), settings
# (global/settings), save (player/save/update, a 1 KB slot save), login
# (player/login_with_custom_id). wrk and nginx come from `scripts/deps bench`.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
server_bin="$root/build/bin/qilaa-server"
baseline_bin=""
threads=""
seconds=10
connections=64
wrk_threads=4
endpoints="check question settings save login"
instructions=""
while [ $# -gt 0 ]; do
  case "$1" in
    --server) server_bin=$2; shift 2 ;;
    --baseline) baseline_bin=$2; shift 2 ;;
    --threads) threads=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --connections) connections=$2; shift 2 ;;
    --wrk-threads) wrk_threads=$2; shift 2 ;;
    --endpoints) endpoints=$2; shift 2 ;;
    --instructions) instructions=1; shift ;;
    *) sed -n '2,18p' "$0"; exit 2 ;;
  esac
done

"$root/scripts/deps" bench
[ -x "$server_bin" ] || { echo "no server at $server_bin (run make build)" >&2; exit 1; }

work=$(mktemp -d /tmp/qilaa-http-compare.XXXXXX)
chmod 755 "$work"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() {
  local p
  for p in $(seq 18400 18999); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then echo "$p"; return; fi
  done
  echo "no free port" >&2; exit 1
}

# CPU seconds (user + system) the process has used so far, in clock ticks.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
ticks_per_second=$(getconf CLK_TCK)

# Runs wrk and prints: requests/s, p50 ms, p99 ms, requests, errors.
run_wrk() {
  local url=$1
  shift
  local out
  out=$(wrk -t"$wrk_threads" -c"$connections" -d"${seconds}s" --latency "$@" "$url")
  echo "$out" | awk '
    function ms(v) {
      if (v ~ /us$/) return substr(v, 1, length(v) - 2) / 1000;
      if (v ~ /ms$/) return substr(v, 1, length(v) - 2) + 0;
      if (v ~ /s$/) return substr(v, 1, length(v) - 1) * 1000;
      return v + 0;
    }
    $1 == "50%" { p50 = ms($2) }
    $1 == "99%" { p99 = ms($2) }
    $1 == "Requests/sec:" { rps = $2 }
    / requests in / { n = $1 }
    /Non-2xx/ { errors += $NF }
    /Socket errors/ { gsub(",", ""); errors += $4 + $6 + $8 + $10 }
    END { printf "%.0f %.3f %.3f %d %d\n", rps, p50, p99, n, errors }'
}

report() {
  # name endpoint pid wrk-args...
  local name=$1 endpoint=$2 pid=$3 url=$4
  shift 4
  local before after result
  before=$(cpu_ticks "$pid")
  result=$(QILAA_BENCH_ENDPOINT=$endpoint QILAA_BENCH_PLAYERS="$work/players-$name" run_wrk "$url" "$@")
  after=$(cpu_ticks "$pid")
  read -r rps p50 p99 n errors <<<"$result"
  awk -v name="$name" -v ep="$endpoint" -v rps="$rps" -v p50="$p50" -v p99="$p99" -v n="$n" \
      -v errors="$errors" -v cpu=$((after - before)) -v hz="$ticks_per_second" 'BEGIN {
    us = n > 0 ? cpu / hz * 1e6 / n : 0
    printf "%-10s %-9s %10.0f req/s   p50 %7.3f ms   p99 %7.3f ms   cpu %6.1f us/req   errors %d\n",
           name, ep, rps, p50, p99, us, errors }'
}

# Instructions per request: the callgrind counters are zeroed, switched on for one
# endpoint's wrk run and dumped; the dump's total over the requests wrk completed.
instructions_of() {
  # name endpoint pid url
  local name=$1 endpoint=$2 pid=$3 url=$4 out total n
  callgrind_control -z "$pid" >/dev/null 2>&1
  callgrind_control -i on "$pid" >/dev/null 2>&1
  out=$(QILAA_BENCH_ENDPOINT=$endpoint QILAA_BENCH_PLAYERS="$work/players-$name" \
        wrk -t1 -c1 -d"${seconds}s" -s "$root/bench/http_compare.lua" "$url")
  callgrind_control -i off "$pid" >/dev/null 2>&1
  rm -f "$work"/callgrind.out.*
  callgrind_control -d "$pid" >/dev/null 2>&1
  sleep 0.5
  total=$(cat "$work"/callgrind.out.* 2>/dev/null | awk '/^(summary|totals):/ { t += $2 } END { printf "%.0f", t }')
  n=$(echo "$out" | awk '/ requests in / { print $1 }')
  awk -v name="$name" -v ep="$endpoint" -v t="$total" -v n="$n" 'BEGIN {
    printf "%-10s %-9s %10.1fk instructions/request   (%d requests)\n", name, ep, (n > 0 ? t / n / 1000 : 0), n }'
}

if [ -n "$instructions" ]; then
  command -v valgrind >/dev/null || { echo "--instructions needs valgrind" >&2; exit 1; }
  echo "callgrind, one worker thread, wrk -t1 -c1 -d${seconds}s per endpoint"
fi

# The yardstick: nginx serving a three-byte file to the same client.
[ -z "$instructions" ] && {
mkdir -p "$work/www"
printf 'ok\n' >"$work/www/hello.txt"
chmod -R a+rX "$work/www"
nginx_port=$(free_port)
cat >"$work/nginx.conf" <<CONF
daemon off;
worker_processes auto;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 4096; }
http {
  access_log off;
  server {
    listen 127.0.0.1:$nginx_port;
    root $work/www;
  }
}
CONF
nginx -c "$work/nginx.conf" -p "$work" &
pids+=($!)
for _ in $(seq 50); do (exec 3<>"/dev/tcp/127.0.0.1/$nginx_port") 2>/dev/null && break; sleep 0.1; done
nginx_pid=$(cat "$work/nginx.pid" 2>/dev/null || echo "${pids[-1]}")

echo "wrk -t$wrk_threads -c$connections -d${seconds}s on $(nproc) cores; server threads: ${threads:-default}"
# nginx's workers are children of its master: count their CPU too.
nginx_cpu() { local t=0 c; for c in $nginx_pid $(pgrep -P "$nginx_pid"); do t=$((t + $(cpu_ticks "$c"))); done; echo $t; }
before=$(nginx_cpu)
result=$(run_wrk "http://127.0.0.1:$nginx_port/hello.txt")
after=$(nginx_cpu)
read -r rps p50 p99 n errors <<<"$result"
awk -v rps="$rps" -v p50="$p50" -v p99="$p99" -v n="$n" -v errors="$errors" -v cpu=$((after - before)) \
    -v hz="$ticks_per_second" 'BEGIN {
  printf "%-10s %-9s %10.0f req/s   p50 %7.3f ms   p99 %7.3f ms   cpu %6.1f us/req   errors %d\n",
         "nginx", "static", rps, p50, p99, (n > 0 ? cpu / hz * 1e6 / n : 0), errors }'
}

# Starts a server on a fresh data folder and logs in the players (each in a room of its
# own); leaves its pid and address in server_pid[NAME] and server_url[NAME].
declare -A server_pid server_url
start_server() {
  local name=$1 bin=$2
  local data="$work/data-$name" log="$work/$name.log"
  # The rate limits would turn away all but the first of wrk's calls.
  local args=(--listen 127.0.0.1:0 --data "$data" --quiet --login-limit off --signup-limit off --request-limit off)
  [ -n "$threads" ] && args+=(--threads "$threads")
  local run=()
  if [ -n "$instructions" ]; then
    args+=(--threads 1)
    run=(valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$work/callgrind.out.%p")
  fi
  "${run[@]}" "$bin" "${args[@]}" >"$log" 2>&1 &
  local pid=$!
  pids+=("$pid")
  local port=""
  for _ in $(seq 600); do
    port=$(sed -n 's/.* on port \([0-9]*\).*/\1/p' "$log" | head -1)
    [ -n "$port" ] && break
    # --quiet hides the start line; find the port from the socket table instead.
    port=$(ss -ltnpH 2>/dev/null | awk -v pid="pid=$pid," 'index($0, pid) { split($4, a, ":"); print a[length(a)]; exit }')
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || { echo "$name did not start: $(cat "$log")" >&2; return 1; }
  local base="http://127.0.0.1:$port/api"
  : >"$work/players-$name"
  for i in $(seq 0 255); do
    local token room
    token=$(curl -s -d "a=b&GameId=parvel_trip&CustomId=bench-$i" "$base/player/login_with_custom_id.php" |
            sed -n 's/.*"Token": *"\([^"]*\)".*/\1/p')
    room=$(curl -s -d "a=b&GameId=parvel_trip&Token=$token&MaxPlayers=2&RoomName=bench-$i" \
                "$base/network/join_room.php" | sed -n 's/.*"Token": *"\([^"]*\)".*/\1/p')
    echo "$token $room" >>"$work/players-$name"
  done
  server_pid[$name]=$pid
  server_url[$name]="$base/"
}

# What the run left in the write-ahead log while the server still holds it open; then
# stops the server.
stop_server() {
  local name=$1 data="$work/data-$1" wal=0
  [ -f "$data/qilaa.db-wal" ] && wal=$(stat -c %s "$data/qilaa.db-wal")
  printf '%-10s WAL file after the run: %.1f MB (database %.1f MB)\n' "$name" \
         "$(awk -v b="$wal" 'BEGIN { print b / 1048576 }')" \
         "$(awk -v b="$(stat -c %s "$data/qilaa.db")" 'BEGIN { print b / 1048576 }')"
  kill "${server_pid[$name]}"
  wait "${server_pid[$name]}" 2>/dev/null || true
}

# Both servers run side by side and take turns endpoint by endpoint, so that a change in
# the machine's load weighs on both alike (under callgrind, one after the other).
names=()
[ -n "$baseline_bin" ] && names+=(baseline)
names+=(server)
if [ -n "$instructions" ]; then
  for name in "${names[@]}"; do
    bin=$server_bin
    [ "$name" = baseline ] && bin=$baseline_bin
    start_server "$name" "$bin"
    for ep in $endpoints; do instructions_of "$name" "$ep" "${server_pid[$name]}" "${server_url[$name]}"; done
    stop_server "$name"
  done
else
  [ -n "$baseline_bin" ] && start_server baseline "$baseline_bin"
  start_server server "$server_bin"
  for ep in $endpoints; do
    for name in "${names[@]}"; do
      report "$name" "$ep" "${server_pid[$name]}" "${server_url[$name]}" -s "$root/bench/http_compare.lua"
    done
  done
  for name in "${names[@]}"; do stop_server "$name"; done
fi
