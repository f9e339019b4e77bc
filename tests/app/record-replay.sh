#!/bin/sh
# A recorded session replays headless to the same report lines, frame by frame, and the same save.
#   record-replay.sh GRIMFIELD GRIMFIELD_SAVE WORK_DIR headless|window
# headless: the headless player plays a battle of each kind (won, won with x5, paused and won,
#           revived, restarted, a pause refused while the game waits for its game over, home) on
#           a fixed seed, recorded with --record.
# window:   a person's session in a window under Xvfb, played with xdotool through the X server
#           (needs Xvfb and xdotool; exit 77, a skip, without them): play on the home screen, a
#           click that takes the mouse, a look around, a walk, kill-all (the battle is won), the
#           result, then SIGTERM. Its frames take what they take, so the recording keeps each
#           frame's real step, the screen, the mouse capture and the clock it started from.
# Then the recording is played headless with --input, without the headless player, from a fresh
# data directory, as the session started. Every report field is compared (none is left out):
# the session's input, steps, seed and clock are the replay's, so nothing may differ. The replay
# runs its recording's frames and a tail past the last entry; the comparison stops where the
# session's own reports end.
set -u
bin=$1 save=$2 work=$3 mode=$4
here=$(cd "$(dirname "$0")" && pwd)
config=$here/../fixtures/config/quick-start.json
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work" && mkdir -p "$work" || fail "cannot make $work"

reports() { grep '^{"frame"' "$1"; }

case $mode in
headless)
    plans=win,win5,pause,revive,restart,waitpause,home
    "$bin" --headless --plan $plans --seed 11 --data-dir "$work/rec" --config "$config" --report-every 1 \
        --record "$work/session.json" > "$work/rec.log" 2>&1 || fail "the recorded run failed ($?): $(tail -3 "$work/rec.log")"
    n=0
    for p in $(echo $plans | tr , ' '); do
        n=$((n + 1))
        grep -q "\[HeadlessPlayer\] battle $n ($p) played" "$work/rec.log" || fail "battle $n ($p) was not played"
    done
    ;;
window)
    command -v Xvfb > /dev/null && command -v xdotool > /dev/null || { echo "SKIP: no Xvfb or xdotool"; exit 77; }
    # The X server picks a free display and writes its number.
    Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
    xvfb=$!
    game=
    cleanup() {
        [ -n "$game" ] && kill "$game" 2> /dev/null
        kill "$xvfb" 2> /dev/null
    }
    trap cleanup EXIT
    i=0
    while [ ! -s "$work/display" ]; do
        i=$((i + 1)) && [ $i -gt 100 ] && fail "Xvfb did not start: $(cat "$work/xvfb.log")"
        sleep 0.1
    done
    DISPLAY=:$(cat "$work/display")
    export DISPLAY
    # Waits up to $2 seconds for the session's log to show $1.
    wait_log() {
        i=0
        until grep -q "$1" "$work/rec.log"; do
            i=$((i + 1)) && [ $i -gt $(($2 * 10)) ] && fail "the session never logged \"$1\": $(tail -3 "$work/rec.log")"
            kill -0 "$game" 2> /dev/null || fail "the game ended: $(tail -3 "$work/rec.log")"
            sleep 0.1
        done
    }
    # SDL's X11 video opens a D-Bus connection whose buffer libdbus keeps until the process ends.
    LSAN_OPTIONS="suppressions=$here/window-leaks.supp:print_suppressions=0" GRIMFIELD_AUDIO=null \
        "$bin" --window --data-dir "$work/rec" --config "$config" --wave 2 --report-every 1 \
        --record "$work/session.json" > "$work/rec.log" 2>&1 &
    game=$!
    wait_log "loadGameIn:" 120
    win=$(xdotool search --sync --class org.grimfield.Grimfield | head -1)
    [ -n "$win" ] || fail "no game window"
    xdotool windowfocus --sync "$win" 2> /dev/null
    sleep 1
    # The home screen's play button: the middle, 600 px down a 1280x720 window. A click before
    # it takes presses (the splash still fading) is the session's too; the next one tries again.
    i=0
    until grep -q "Game Core goto InitGame" "$work/rec.log"; do
        i=$((i + 1)) && [ $i -gt 20 ] && fail "play never pressed: $(tail -3 "$work/rec.log")"
        xdotool mousemove --window "$win" 640 600 click 1
        sleep 3
    done
    wait_log "Game Core goto PlayGame" 120
    sleep 1
    xdotool mousemove --window "$win" 640 360 click 1  # takes the mouse
    sleep 0.5
    xdotool mousemove_relative -- 60 0
    sleep 0.5
    xdotool mousemove_relative -- -30 10
    xdotool keydown w
    sleep 1
    xdotool keyup w
    xdotool key k  # kill-all: the wave dies, the battle is won
    wait_log "Game Core goto CompleteGame" 60
    sleep 2
    kill -TERM "$game"
    wait "$game" || fail "the session ended with status $?: $(tail -3 "$work/rec.log")"
    game=
    grep -q '"state":"Complete"' "$work/rec.log" || fail "the session did not reach the result"
    grep -q '"mouseCaptured": true' "$work/session.json" || fail "the session never held the mouse"
    grep -q '"key": "W"' "$work/session.json" || fail "the session's keys are not in the recording"
    ;;
*) fail "mode headless or window, not $mode" ;;
esac

"$bin" --headless --data-dir "$work/rep" --config "$config" --report-every 1 --input "$work/session.json" \
    $([ "$mode" = window ] && echo --wave 2) > "$work/rep.log" 2>&1 || fail "the replay failed ($?): $(tail -3 "$work/rep.log")"
! grep -q '\[HeadlessPlayer\]' "$work/rep.log" || fail "the headless player played in the replay"
reports "$work/rec.log" > "$work/rec.reports"
reports "$work/rep.log" | head -n "$(wc -l < "$work/rec.reports")" > "$work/rep.reports"
frames=$(wc -l < "$work/rec.reports")
[ "$frames" -gt 100 ] || fail "only $frames reports recorded"
[ "$(wc -l < "$work/rep.reports")" -eq "$frames" ] || fail "the replay ended after $(wc -l < "$work/rep.reports") of $frames frames"
if ! cmp -s "$work/rec.reports" "$work/rep.reports"; then
    first=$(cmp "$work/rec.reports" "$work/rep.reports" | sed 's/.* line //')
    echo "FAIL: the replay differs from frame $first of $frames:"
    sed -n "${first}p" "$work/rec.reports"
    sed -n "${first}p" "$work/rep.reports"
    exit 1
fi
# The same profile, dates included: the replay's clock starts where the session's did.
"$save" dump "$work/rec/GameData.gd" > "$work/rec.save" 2>&1 || fail "no save file recorded: $(cat "$work/rec.save")"
"$save" dump "$work/rep/GameData.gd" > "$work/rep.save" 2>&1 || fail "no save file replayed: $(cat "$work/rep.save")"
cmp -s "$work/rec.save" "$work/rep.save" || fail "the saves differ: $(diff "$work/rec.save" "$work/rep.save" | head -4)"
echo "ok: $frames frames replayed to the same reports and save"
