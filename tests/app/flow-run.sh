#!/bin/sh
# Black-box runs of the game's flow: the built game played headless by its headless player from a
# fresh data directory, its log read, then its save file through grimfield-save dump.
#   flow-run.sh CASE GRIMFIELD SAVE_TOOL DATA_DIR
# CASE: start_up       start-up reaches Idle with the home screen shown, no error, no missing sound
#       win, win5      a won battle pays 1000 coins (6000 with the x5 reward) and saves level 1;
#                      Next goes on to the next battle; home from its pause shows "Level 2" at
#                      time scale 1
#       revive         a win for coins, then a loss revived for 50 of them that goes back to Play;
#                      the second death shows the lose panel and restart reloads the battle; loss
#                      streak 2, the level unchanged, home "Level 2" at time scale 1
#       waitpause      a pause pressed during WaitGameOver is refused: the game over comes anyway
#       ads_from_level interstitials from the second win on (adShowFromLevel 2): pause-to-home
#                      after one win is refused by level with no interstitial event; after the
#                      second the same path shows one, for "pause_home", counted in the save file
#       update_later, update_back
#                      a remote configuration asking for a later version shows the update popup;
#                      "Later" (or the back key) goes on to the home screen and a battle
# The log of the run is DATA_DIR.log, the dumped save DATA_DIR.save.json; every case also fails on
# an error line or a missing sound.
set -u
[ $# -eq 4 ] || { echo "usage: flow-run.sh CASE GRIMFIELD SAVE_TOOL DATA_DIR"; exit 2; }
case=$1 bin=$2 tool=$3 data=$4
here=$(cd "$(dirname "$0")" && pwd)
config=$here/../fixtures/config
log=$data.log
rm -rf "$data" "$log" "$data.save.json"
mkdir -p "$data" || exit 1

fail() {
    echo "FAIL ($case): $*"
    echo "--- the last lines of the log ($log):"
    grep -v '^{"frame"' "$log" | tail -n 40
    exit 1
}

# The game with the flags, its log (stdout and stderr) into $log; the exit status must be 0.
play() {
    "$bin" --headless --data-dir "$data" --report-every 30 "$@" > "$log" 2>&1
    status=$?
    [ $status -eq 0 ] || fail "grimfield exited with status $status"
    if grep -n '\[error\]' "$log" > /dev/null; then fail "an error line: $(grep '\[error\]' "$log" | head -n 1)"; fi
    if grep -q 'There is no sound file' "$log"; then fail "a missing sound: $(grep 'There is no sound file' "$log" | head -n 1)"; fi
}

# The number of the first log line at or after line $2 (default 1) holding the text $1; 0 if none.
at() {
    awk -v text="$1" -v from="${2:-1}" 'NR >= from && index($0, text) { print NR; found = 1; exit }
                                        END { if (!found) print 0 }' "$log"
}

# The texts, each on a later log line than the one before; $pos is the line of the last.
pos=0
in_order() {
    for text in "$@"; do
        next=$(at "$text" $((pos + 1)))
        [ "$next" -gt 0 ] || fail "no \"$text\" after line $pos"
        pos=$next
    done
}

# How many log lines from line $2 to line $3 hold the text $1.
count_between() {
    awk -v text="$1" -v from="$2" -v to="$3" 'NR >= from && NR <= to && index($0, text) { n++ } END { print n + 0 }' "$log"
}

# The save file as grimfield-save dumps it.
dump() {
    "$tool" dump "$data/GameData.gd" > "$data.save.json" 2>&1 || fail "grimfield-save dump: $(cat "$data.save.json")"
}

# A member of the saved profile ("user"), as dumped.
saved() {
    sed -e 's/,"itemsIngame".*//' "$data.save.json" | grep -o "\"$1\":[^,}]*" | head -n 1 | cut -d: -f2-
}

# The saved members, NAME=VALUE each.
expect_saved() {
    for pair in "$@"; do
        name=${pair%%=*} want=${pair#*=}
        got=$(saved "$name")
        [ "$got" = "$want" ] || fail "saved $name is ${got:-missing}, expected $want"
    done
}

# The home screen the player noted last, after its battles.
expect_home() {
    line=$(grep '\[HeadlessPlayer\] home: ' "$log" | tail -n 1)
    case $line in
        *"home: $1, time scale 1") ;;
        *) fail "the home screen at the end: \"${line#*home: }\", expected \"$1, time scale 1\"" ;;
    esac
}

case $case in
start_up)
    play --plan home --config "$config/quick-start.json"
    # The home screen's play button pressable is the home screen shown over the home area.
    in_order "Game Core goto IdleGame" "loaded: 2_Idle" "[HeadlessPlayer] presses Btn_Play"
    [ "$(at 'loadGameIn: ')" -gt 0 ] || fail "no \"loadGameIn: Ns\""
    grep -q '^{"frame":[0-9]*,"state":"Idle"' "$log" || fail "no report in Idle"
    in_order "[HeadlessPlayer] home: " "[HeadlessPlayer] presses Btn_Quit"
    dump
    expect_saved level=0 coin=0 session=1
    expect_home "Level 1"
    echo "ok: start-up reached Idle with the home screen; no error, no missing sound"
    ;;
win | win5)
    play --plan "$case" --config "$config/quick-start.json"
    in_order "[HeadlessPlayer] battle 1: $case" "INCREASE LEVEL" "saving the profile: the battle is won" \
             "Game Core goto CompleteGame"
    if [ "$case" = win5 ]; then in_order "[HeadlessPlayer] presses Btn_X5"; coins=6000; else in_order "[HeadlessPlayer] presses Btn_Next"; coins=1000; fi
    # Next never parks in Next: the next battle loads and plays.
    in_order "Game Core goto NextGame" "Game Core goto PlayGame" "Game Core goto IdleGame"
    dump
    expect_saved level=1 coin=$coins totalCoinEarn=$coins totalWin=1 winStreak=1 loseStreak=0
    expect_home "Level 2"
    echo "ok: a won battle saved level 1 and $coins coins; home shows Level 2 at time scale 1"
    ;;
revive)
    play --plan win,revive --config "$config/coin-revive.json"
    in_order "[HeadlessPlayer] battle 2: revive" "Game Core goto WaitingGameOver" "Game Core goto GameOver" \
             "[HeadlessPlayer] presses Btn_Continue_Coin" "Game Core goto RebornContinueGame"
    revived=$pos
    in_order "Game Core goto PlayGame"
    [ "$(count_between 'Game Core goto' $((revived + 1)) $pos)" -eq 1 ] || fail "the revive did not go straight back to Play"
    # The second death: the lose panel's restart (the continue panel would hide it), then the
    # battle scene loaded again.
    in_order "Game Core goto WaitingGameOver" "Game Core goto GameOver" "[HeadlessPlayer] presses Btn_Restart" \
             "Game Core goto RestartGame" "unloaded: 3_Battle_Sandbox" "loaded: 3_Battle_Sandbox" "Game Core goto PlayGame"
    dump
    expect_saved coin=950 totalCoinSpend=50 level=1 loseStreak=2 winStreak=0
    expect_home "Level 2"
    echo "ok: the coin revive cost 50 and went back to Play; the lose panel's restart reloaded the battle"
    ;;
waitpause)
    play --plan waitpause --config "$config/quick-start.json"
    in_order "[HeadlessPlayer] battle 1: waitpause" "Game Core goto WaitingGameOver"
    fell=$pos
    in_order "[HeadlessPlayer] presses Btn_Pause in WaitGameOver" "Game Core goto GameOver"
    # Nothing between the fall and the game over: no pause, no return to Play.
    [ "$(count_between 'Game Core goto' $((fell + 1)) $pos)" -eq 1 ] || fail "the state moved between WaitGameOver and GameOver"
    in_order "[HeadlessPlayer] presses Btn_Restart" "Game Core goto PlayGame"
    dump
    expect_saved level=0 loseStreak=1
    echo "ok: the pause during WaitGameOver was refused; the game over came"
    ;;
ads_from_level)
    # Seed 3: the ad simulator fills the first interstitial it is asked for, so one is loaded by
    # the second home (seed 1 finds no fill, then times out, for the first 40 s).
    play --plan win,home,win,home --config "$config/ads-from-level-2.json" --ads=sim:watch --seed 3
    in_order "[HeadlessPlayer] battle 2: home" "[HeadlessPlayer] presses Btn_Home"
    first=$pos
    in_order "[AdsManager] adShowFromLevel 1/2 --> return" "Game Core goto IdleGame" "[HeadlessPlayer] presses Btn_Play"
    [ "$(count_between 'LogEvent: ad_inter' $first $pos)" -eq 0 ] || fail "an interstitial event after the first win's home"
    in_order "[HeadlessPlayer] battle 4: home" "[HeadlessPlayer] presses Btn_Home"
    second=$pos
    [ "$(count_between 'LogEvent: ad_inter_show' 1 $second)" -eq 0 ] || fail "an interstitial shown before the second win's home"
    [ "$(count_between 'adShowFromLevel' $second 999999)" -eq 0 ] || fail "the second win's home refused by level"
    in_order "LogEvent: ad_inter_show" "LogEvent: ad_inter_showstart" "LogEvent: ad_inter_showsuccess"
    # Every interstitial event in the analytics is for pause_home.
    inter=$(grep '"name":"ad_inter_' "$data/analytics.jsonl")
    [ -n "$inter" ] || fail "no interstitial event in analytics.jsonl"
    others=$(printf '%s\n' "$inter" | grep -v '"name":"placement","type":"string","value":"pause_home"')
    [ -z "$others" ] || fail "an interstitial event not for pause_home: $(printf '%s\n' "$others" | head -n 1)"
    printf '%s\n' "$inter" | grep -q '"name":"ad_inter_showsuccess"' || fail "no ad_inter_showsuccess in analytics.jsonl"
    dump
    expect_saved totalAdInterstitial=1 totalWin=2 level=2
    echo "ok: no interstitial after one win (refused by level); one for pause_home after the second"
    ;;
update_later | update_back)
    # The remote configuration from the data directory's own file, or from --remote-config.
    answer=${case#update_}
    if [ "$answer" = later ]; then
        cp "$config/remote-update.json" "$data/remote_config.json" || exit 1
        play --plan later,home --config "$config/quick-start.json"
        in_order "suggestUpdateVersion: 999999999" "[HeadlessPlayer] presses Btn_Cancel"
    else
        play --plan back,home --config "$config/quick-start.json" --remote-config "$config/remote-update.json"
        in_order "suggestUpdateVersion: 999999999" "[HeadlessPlayer] presses the back key"
    fi
    # The player answers only a shown popup; Idle comes after the answer, not before.
    [ "$(count_between 'Game Core goto IdleGame' 1 $pos)" -eq 0 ] || fail "Idle before the update popup was answered"
    in_order "Game Core goto IdleGame" "[HeadlessPlayer] presses Btn_Play" "Game Core goto PlayGame" \
             "[HeadlessPlayer] presses Btn_Quit"
    echo "ok: the update popup showed; $answer went on to the home screen"
    ;;
*)
    echo "unknown case $case"
    exit 2
    ;;
esac
