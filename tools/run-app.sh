#!/usr/bin/env bash
# Starts the program on its embedded pages against a local stand-in of the service (so that a
# newcomer can sign in) and of the media room (so that calls and screen sharing work), under a
# virtual display when there is none.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
. tools/engine-env.sh
export ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0
run_dir=${TMPDIR:-/tmp}
# A loaded machine (load 50) has taken more than 10 s to start the room's node.
room_wait_s=90

# The stand-in takes its settings on this token; the room is given to it below.
QUORIN_STAND_TOKEN=${QUORIN_STAND_TOKEN:-$(od -An -N18 -tx1 /dev/urandom | tr -d ' \n')}
export QUORIN_STAND_TOKEN
# This run's files carry its process id, so that a second run beside it keeps its own.
export STAND_PID_FILE=$run_dir/quorin-run-stand.$$.pid
export STAND_LOG=$run_dir/quorin-run-stand.$$.log
stand_port=${QUORIN_STAND_PORT:-47180}
origin=$(tools/stand-service/start.sh "$stand_port" "$build/web")
stand_pid=$(cat "$STAND_PID_FILE")
trap 'kill "$stand_pid" 2>/dev/null || true; rm -f "$STAND_PID_FILE"' EXIT
# A port another program holds gives way to a free one.
[ "$stand_port" = 0 ] || [ "${origin##*:}" = "$stand_port" ] || echo "Порт $stand_port занят: сервис-заглушка взяла свободный ${origin##*:}"
export QUORIN_SERVICE_ORIGIN=$origin
# The login window signs in at the stand-in too; it serves the same web client.
export QUORIN_LOGIN_ORIGIN=$origin
echo "Сервис-заглушка: $origin (вход: alice@example.test / пароль-алисы)"

# The local media room, on wss's own port where it is free and this user may take it, else on a
# free port that the setting names with the host. Its first line says where it listens; it is kept
# for the run (with the room's admin token, so for this user only) beside the stand-in's process file.
room_line=$run_dir/quorin-run-room.$$.json
room_log=$run_dir/quorin-run-room.$$.log
(umask 077 && : > "$room_line")
node tools/stand-room/src/main.js --tls-port 443 > "$room_line" 2> "$room_log" &
room_pid=$!
trap 'kill "$stand_pid" "$room_pid" 2>/dev/null || true; rm -f "$STAND_PID_FILE" "$room_line"' EXIT
for _ in $(seq $((room_wait_s * 10))); do
  { [ -s "$room_line" ] || ! kill -0 "$room_pid" 2>/dev/null; } && break
  sleep 0.1
done
if [ -s "$room_line" ]; then
  room_field() { node -e 'console.log(JSON.parse(require("fs").readFileSync(process.argv[1], "utf8").split("\n")[0])[process.argv[2]])' "$room_line" "$1"; }
  room_host=localhost
  room_port=$(room_field tlsPort)
  if [ "$room_port" != 443 ]; then
    room_host=localhost:$room_port
    echo "Порт 443 занят или закрыт для этого пользователя: медиакомната-заглушка взяла свободный $room_port"
  fi
  export QUORIN_MEDIA_HOSTS=$room_host
  QUORIN_MEDIA_CA_FILE=$(room_field caFile)
  export QUORIN_MEDIA_CA_FILE
  # The stand-in grants calls in this room; the page and the native voice both reach it by the name
  # the setting gives it.
  node -e '
    const [line, origin, url, token] = process.argv.slice(1);
    const { apiKey, apiSecret } = JSON.parse(require("fs").readFileSync(line, "utf8").split("\n")[0]);
    fetch(`${origin}/__stand/config`, { method: "POST", headers: { "x-stand-token": token, "content-type": "application/json" }, body: JSON.stringify({ voiceRoom: { url, apiKey, apiSecret } }) })
      .then((answer) => { if (!answer.ok) throw new Error(`ответ ${answer.status}`); })
      .catch((error) => { console.error(`Сервис-заглушка не приняла медиакомнату: ${error.message}`); process.exit(1); });
  ' "$room_line" "$origin" "wss://$room_host" "$QUORIN_STAND_TOKEN"
  echo "Медиакомната-заглушка: wss://$room_host"
else
  if kill -0 "$room_pid" 2>/dev/null; then why="не ответила за $room_wait_s с"; else why="завершилась"; fi
  echo "Медиакомната-заглушка не поднялась ($why): голосовые каналы и показ экрана работать не будут, вход в звонок ответит «Не удалось подключиться». Её вывод ($room_log):" >&2
  tail -n 20 "$room_log" >&2 || true
fi

# A development update to walk the updater with: the program just built, its version raised by one
# patch step, packed and signed with a key made for this run. The stand-in offers it; the program,
# run from its build folder, trusts the key the setting names and keeps its trial versions beside
# it, so a run never starts what an earlier one installed.
update_dir=$run_dir/quorin-run-update.$$
rm -rf "$update_dir" && (umask 077 && mkdir -p "$update_dir")
if offer=$(node tools/dev-update.mjs "$build/quorin" "$update_dir") &&
  node -e '
    const [offer, origin, token] = process.argv.slice(1);
    const { version, file, signature } = JSON.parse(offer);
    fetch(`${origin}/__stand/config`, { method: "POST", headers: { "x-stand-token": token, "content-type": "application/json" }, body: JSON.stringify({ latestVersion: version, latestNotes: "Пробное обновление этой сборки", updatePackage: { file, signature } }) })
      .then((answer) => { if (!answer.ok) throw new Error(`ответ ${answer.status}`); console.log(`Пробное обновление: версия ${version}`); })
      .catch((error) => { console.error(`Сервис-заглушка не приняла обновление: ${error.message}`); process.exit(1); });
  ' "$offer" "$origin" "$QUORIN_STAND_TOKEN"; then
  export QUORIN_UPDATE_DEV_KEY=$update_dir/key.pub
else
  echo "Пробное обновление не собрано: программа обновлений не предложит." >&2
fi

# «Перезапустить» starts the program anew and this one ends: the run (its stand-ins and display)
# lasts until every program holding the pipe's write end, the restarted one included, is gone.
alive=$run_dir/quorin-run-alive.$$
rm -f "$alive" && mkfifo -m 600 "$alive"
export alive build
run_program() {
  cat "$alive" > /dev/null &
  local waiter=$! code=0
  "$build/quorin" 9> "$alive" || code=$?
  wait "$waiter"
  return "$code"
}

if [ -z "${DISPLAY:-}" ]; then
  # A virtual display has no session bus: the run gets a private one, with a notification daemon on
  # the display, so desktop notices show there as on a desktop.
  if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    bus_line=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
    DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus_line")
    bus_pid=$(sed -n 2p <<<"$bus_line")
    export DBUS_SESSION_BUS_ADDRESS
    trap 'kill "$stand_pid" "$room_pid" "$bus_pid" 2>/dev/null || true; rm -f "$STAND_PID_FILE" "$room_line"' EXIT
  fi
  # xvfb-run is a POSIX shell script, and Debian's dash drops exported bash functions: the function
  # goes along as text.
  xvfb-run -a -s "-screen 0 1600x1000x24" bash -c "$(declare -f run_program)"'; { dunst >/dev/null 2>&1 & } ; run_program'
else
  run_program
fi
