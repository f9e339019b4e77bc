#!/usr/bin/env bash
# scripts/setup.sh against stand-ins for dpkg-query, apt-get and sudo: a lock held for a while
# is waited for (one line says so), a lock held too long gives up within the bound, and any
# other failure is not waited on.
#   setup-lock-test.sh SOURCE_DIR
set -uo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "FAIL: $1"; status=1; }
mkdir "$tmp/bin"
# Nothing is installed, so setup installs everything.
printf '#!/bin/sh\nexit 1\n' > "$tmp/bin/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' > "$tmp/bin/sudo"
# apt-get: fails on the lock while the counter file holds a positive number, then does FAIL_WITH.
cat > "$tmp/bin/apt-get" <<'FAKE'
#!/bin/sh
echo "$*" >> "$STATE/calls"
n=$(cat "$STATE/locked")
if [ "$n" -gt 0 ]; then
  echo $((n - 1)) > "$STATE/locked"
  echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
  echo "E: Unable to acquire the dpkg frontend lock (/var/lib/dpkg/lock-frontend), is another process using it?" >&2
  exit 100
fi
[ -n "${FAIL_WITH:-}" ] && { echo "E: $FAIL_WITH" >&2; exit 100; }
exit 0
FAKE
chmod +x "$tmp/bin/"*

run() {  # run LOCKED_TIMES [VAR=VALUE...]
  echo "$1" > "$tmp/locked"
  : > "$tmp/calls"
  shift
  env PATH="$tmp/bin:$PATH" STATE="$tmp" GRIMFIELD_APT_POLL=0.05 "$@" "$src/scripts/setup.sh" > "$tmp/out" 2> "$tmp/err"
}
waiting="setup: another package manager run holds the lock; waiting for it to finish (at most 600 s)"

run 3
code=$?
[[ $code -eq 0 ]] || fail "a lock held three times: exit $code ($(cat "$tmp/err"))"
[[ $(grep -cxF "$waiting" "$tmp/out") -eq 1 ]] || fail "the waiting line was not printed once: $(cat "$tmp/out")"
[[ $(grep -c '^update' "$tmp/calls") -eq 4 && $(grep -c '^install' "$tmp/calls") -eq 1 ]] ||
  fail "expected four tries of update, then install: $(cat "$tmp/calls")"
grep -q 'Could not get lock' "$tmp/err" && fail "the lock errors of the waits were shown"

SECONDS=0
run 1000000 GRIMFIELD_APT_WAIT=1
code=$?
[[ $code -ne 0 ]] || fail "a lock never freed: exit 0"
(( SECONDS < 10 )) || fail "giving up took $SECONDS s with a bound of 1 s"
grep -qF "setup: the package manager lock was still held after 1 s; giving up" "$tmp/err" || fail "no giving-up line: $(cat "$tmp/err")"
grep -q '^install' "$tmp/calls" && fail "install ran after update gave up"

run 0 FAIL_WITH="Package 'nosuch' has no installation candidate"
code=$?
[[ $code -ne 0 ]] || fail "a failed install: exit 0"
grep -qF "waiting" "$tmp/out" && fail "an error other than the lock was waited on"
grep -qF "has no installation candidate" "$tmp/err" || fail "the error was not shown: $(cat "$tmp/err")"
[[ $(wc -l < "$tmp/calls") -eq 1 ]] || fail "a failure other than the lock was retried: $(cat "$tmp/calls")"

[[ $status -eq 0 ]] && echo "ok: setup.sh waits for the lock, within its bound, and only for the lock"
exit $status
