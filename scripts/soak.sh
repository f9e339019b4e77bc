#!/usr/bin/env bash
# The soak test: headless battles in a row on the optimised build, the headless player choosing
# each battle's plan by the seed; fails when memory or pooled objects grow between battle 10 and
# the last one.
#   scripts/soak.sh [--battles N] [--seed S] [--wave N] [--bin GRIMFIELD]
# (--bin: soak that game instead of building and soaking build/release/app/grimfield)
# Defaults: 100 battles, seed 1, waves of 10 zombies (every battle alike, so the pools hold the
# same at each battle's start whatever the level; the level's own wave grows to 30).
# Samples, at the start of every tenth battle (the headless player's "battle N: PLAN" line, one
# second into play), the resident memory (VmRSS from /proc), and the report line's pooled and
# spawned counts: those of the first report after the line, and the most pooled + spawned
# (every object the pools hold, waiting or out) over the battle's reports, since an effect in
# flight is neither. Fails when, from battle 10 to the last one, the pools come to hold more, or
# the resident memory grows by more than 4 MiB. The game runs with glibc's mmap threshold fixed
# at its usual starting value: left to adjust itself, it keeps the big blocks a battle's load
# frees in the heap, and the resident memory moves in steps of about 10 MiB, up and down, from
# battle to battle. With it fixed, the memory settles within about 25 battles (first-time
# buffers: sounds heard for the first time, effect pools topping up) and then stays within
# 0.2 MiB (the README's figures).
set -euo pipefail
cd "$(dirname "$0")/.."
battles=100 seed=1 wave=10 bin=
while [ $# -gt 0 ]; do
    case $1 in
        --battles) battles=$2; shift 2 ;;
        --seed) seed=$2; shift 2 ;;
        --wave) wave=$2; shift 2 ;;
        --bin) bin=$2; shift 2 ;;
        *) echo "usage: scripts/soak.sh [--battles N] [--seed S] [--wave N] [--bin GRIMFIELD]" >&2; exit 2 ;;
    esac
done
[ "$battles" -ge 10 ] || { echo "soak: at least 10 battles" >&2; exit 2; }
rssLimitKiB=4096
if [ -z "$bin" ]; then
    ./scripts/build.sh release grimfield > /dev/null
    bin=build/release/app/grimfield
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/grimfield-soak.XXXXXX")
trap 'rm -rf "$work"' EXIT
log=$work/soak.log

start=$(date +%s)
MALLOC_MMAP_THRESHOLD_=131072 "$bin" --headless --battles "$battles" --seed "$seed" --wave "$wave" --data-dir "$work/data" \
    --config tests/fixtures/config/quick-start.json --report-every 30 > "$log" 2>&1 &
pid=$!
# The memory at each sampled battle's start, read as its line appears.
: > "$work/rss"
tail -s 0.05 -n +1 -f --pid=$pid "$log" | while IFS= read -r line; do
    case $line in
        *"[HeadlessPlayer] battle "*": "*)
            n=${line##*battle }
            n=${n%%:*}
            if [ "$n" = 1 ] || [ $((n % 10)) = 0 ]; then
                mem=$(awk '/^VmRSS:/ {r = $2} /^VmHWM:/ {h = $2} END {print r + 0, h + 0}' /proc/$pid/status 2> /dev/null || true)
                echo "$n ${mem:-0 0}" >> "$work/rss"
            fi
            ;;
    esac
done
status=0
wait $pid || status=$?
end=$(date +%s)
[ $status = 0 ] || { tail -5 "$log"; echo "soak: the game ended with status $status"; exit 1; }
grep -q "\[HeadlessPlayer\] battle $battles (.*) played" "$log" || { tail -5 "$log"; echo "soak: battle $battles not played"; exit 1; }

# pooled and spawned from the first report after each sampled battle's start line, and the most
# pooled + spawned over that battle's reports.
awk -v every=10 '
function flush() { if (n != "" && (n == 1 || n % every == 0)) print n, p, s, most }
/\[HeadlessPlayer\] battle [0-9]+: / {
    flush(); split($0, a, "battle "); split(a[2], b, ":"); n = b[1]; first = 1; most = 0; next
}
n != "" && /^\{"frame"/ {
    match($0, /"pooled":[0-9]+/); pooled = substr($0, RSTART + 9, RLENGTH - 9) + 0;
    match($0, /"spawned":[0-9]+/); spawned = substr($0, RSTART + 10, RLENGTH - 10) + 0;
    if (first) { p = pooled; s = spawned; first = 0 }
    if (pooled + spawned > most) most = pooled + spawned
}
END { flush() }' "$log" > "$work/pools"

echo "battle   RSS (MiB)   pooled   spawned   held"
awk 'NR == FNR {rss[$1] = $2; next} {printf "%6d   %9.1f   %6d   %7d   %4d\n", $1, rss[$1] / 1024, $2, $3, $4}' "$work/rss" "$work/pools"
printf 'time: %d s for %d battles; peak RSS (at the last sample) %.1f MiB\n' $((end - start)) "$battles" \
    "$(tail -1 "$work/rss" | awk '{print $3 / 1024}')"
echo "battles by plan: $(grep -o '\[HeadlessPlayer\] battle [0-9]*: [a-z0-9]*' "$log" | awk '{print $NF}' | sort | uniq -c | awk '{printf "%s%s %d", sep, $2, $1; sep=", "}')"

last=$(( battles / 10 * 10 ))
read -r _ rss10 _ < <(grep '^10 ' "$work/rss")
read -r _ rssLast _ < <(grep "^$last " "$work/rss")
read -r _ _ _ held10 < <(grep '^10 ' "$work/pools")
read -r _ _ _ heldLast < <(grep "^$last " "$work/pools")
fail=0
if [ $((rssLast - rss10)) -gt $rssLimitKiB ]; then
    echo "soak: FAIL: resident memory grew by $(((rssLast - rss10) / 1024)) MiB from battle 10 to $last (limit $((rssLimitKiB / 1024)) MiB)"
    fail=1
fi
if [ "$heldLast" -gt "$held10" ]; then
    echo "soak: FAIL: the pools' objects grew from $held10 at battle 10 to $heldLast at $last"
    fail=1
fi
[ $fail = 0 ] && echo "soak: ok: no growth from battle 10 to $last"
exit $fail
