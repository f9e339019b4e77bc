#!/bin/sh
# The game's own data directory against what can go wrong there, with real processes:
#   data-dir.sh GRIMFIELD WORK_DIR
# 1. FIFOs under the data files' names: the game starts, plays and quits without waiting on
#    any of them; the save file's FIFO is moved aside and a real save takes its place.
# 2. A second game on the same directory says it is in use and exits with 1; the first plays on.
# 3. SIGTERM ends the first game with its usual quit, save included.
set -u
bin=$1 work=$2
fail() { echo "FAIL: $*"; [ -f "$work/first.log" ] && tail -5 "$work/first.log"; exit 1; }
rm -rf "$work" && mkdir -p "$work/fifos" "$work/shared" || fail "cannot make $work"

# Waits up to $2 seconds for process $1 to end; its exit status, or 124 if it did not.
wait_for() {
    i=0
    while kill -0 "$1" 2>/dev/null; do
        i=$((i + 1))
        [ "$i" -gt $(($2 * 10)) ] && { kill -9 "$1" 2>/dev/null; wait "$1" 2>/dev/null; return 124; }
        sleep 0.1
    done
    wait "$1"
}

# 1
for name in GameData.gd preferences.json preferences.json.tmp GameData.gd.tmp analytics.jsonl \
            analytics_user_id breadcrumbs.log remote_config.json grimfield.lock; do
    mkfifo "$work/fifos/$name" || fail "mkfifo $name"
done
"$bin" --headless --frames 30 --data-dir "$work/fifos" > "$work/fifos.log" 2>&1 &
wait_for $! 60
status=$?
[ "$status" -eq 0 ] || fail "a run over FIFOs ended with $status (124: it hung)"
[ -f "$work/fifos/GameData.gd" ] && [ ! -p "$work/fifos/GameData.gd" ] || fail "no saved GameData.gd"
ls "$work/fifos" | grep -q '^GameData\.gd\.unreadable-' || fail "the save file's FIFO was not moved aside"
grep -q "\[SaveData\] Done: GameData" "$work/fifos.log" || fail "no save at the end"

# 2
"$bin" --headless --frames 100000000 --data-dir "$work/shared" > "$work/first.log" 2>&1 &
first=$!
i=0
until grep -qs "CreateData in " "$work/first.log"; do
    i=$((i + 1))
    [ "$i" -gt 300 ] && { kill -9 "$first"; fail "the first game did not start"; }
    sleep 0.1
done
"$bin" --headless --frames 10 --data-dir "$work/shared" > "$work/second.log" 2>&1 &
wait_for $! 30
status=$?
[ "$status" -eq 1 ] || { kill -9 "$first"; fail "the second game ended with $status, not 1"; }
grep -q "is in use by another game (process $first)" "$work/second.log" ||
    { kill -9 "$first"; cat "$work/second.log"; fail "the second game did not say the directory is in use"; }
kill -0 "$first" 2>/dev/null || fail "the first game stopped"

# 3
kill -TERM "$first"
wait_for "$first" 20
status=$?
[ "$status" -eq 0 ] || fail "SIGTERM ended the first game with $status"
grep -q "\[SaveData\] Done: GameData" "$work/first.log" || fail "the first game did not save when it quit"
[ -f "$work/shared/GameData.gd" ] || fail "no GameData.gd after the quit"
echo "ok"
