#!/bin/sh
# Plays a timeline (on the battle scene unless the flags pass --scene) with a report every frame
# and checks the reports.
#   scripted-run.sh GRIMFIELD DATA_DIR TIMELINE FRAMES CHECK [GRIMFIELD FLAGS...]
# The run starts as the game does (start-up, then straight into a battle, quickly: no wait for an
# app-open ad); the timeline plays from the battle's first frame of play.
# CHECK: killzone  - exactly one WaitGameOver, GameOver 1 s of game time later (about 100 frames:
#                    the slow motion stretches it), nothing after
#        turn=DEG  - the yaw ends DEG degrees from where it started (mod 360), pitch unchanged
#        ammo=N    - an N-round weapon with one spare magazine that waits for the player's reload:
#                    the magazine counts N..0, a pull on the empty magazine fires nothing (the
#                    low-ammo label asks for a reload), a reload fills it from the reserve, it
#                    counts N..0 again, then "Out of ammo" is logged and the out-of-ammo label shows
#        held      - the shipped rifle (30 rounds, four spare magazines, 0.09 s) held down: 150
#                    rounds and no more, the magazine never below 0, four reloads by itself, the
#                    first magazine emptied in 29 x 0.09 s, then out of ammo
#        taps=N    - an N-round weapon with one spare magazine, tapped (pressed and released on
#                    one frame): two shots, a reload from the reserve, then slot 1 and back to 0
#        menu=ITEM:WEAPON - the item menu chose ITEM, whose WEAPON is in hand in slot 0 at the end
#                    (another weapon was there at the start); the view never turned, the first
#                    weapon fired nothing and no other slot was taken (the timeline tries to fire,
#                    look and turn the wheel while the menu is open)
#        drive=M   - in the home area: the player walks into a vehicle's zone, gets in, the vehicle
#                    goes at least M metres along z (its road) and less than 1 m across, the
#                    player gets out and ends on the ground within 4 m of it, still in its zone,
#                    the state Idle throughout (once reached)
#        spawn=N   - N enemies spawned and no more (later shots spawn none), no allies
#        fight     - enemies close in: the shield falls, and only once it is gone the health
#        allies=N  - N allies and N enemies; the player unharmed while an ally lives, and enemies
#                    fall
#        killall=N - N figures; one frame empties both lists while the N bodies stay, 3 s later
#                    they are back in the pool; N are spawned again and no instance is made
# GRIMFIELD_LAYOUT=desktop, or a first flag --desktop, lays the HUD out as on a desktop (no
# on-screen controls); touch else.
set -u
bin=$1 data=$2 timeline=$3 frames=$4 check=$5
shift 5
# Timelines press the on-screen buttons, so the HUD is laid out as on a touch screen (unless the
# run asks for the desktop one). A timeline plays the battle without being told the scene.
here=$(cd "$(dirname "$0")" && pwd)
layout=--touch
# Plain timelines check the sandbox: no opening wave unless the run asks for one.
wave="--wave 0"
[ "${GRIMFIELD_LAYOUT:-touch}" = desktop ] && layout=
if [ "${1:-}" = "--desktop" ]; then layout=""; shift; fi
out=$("$bin" --headless --frames "$frames" --data-dir "$data" $layout \
      --config "$here/../fixtures/config/quick-start.json" $wave \
      --input "$timeline" --report-every 1 "$@" 2>/dev/null) || { echo "grimfield failed"; exit 1; }
# The headless log shares stdout with the reports.
outOfAmmo=$(printf '%s\n' "$out" | grep -c "Out of ammo")
reports=$(printf '%s\n' "$out" | grep '^{"frame"')
[ -n "$reports" ] || { echo "no reports"; exit 1; }
printf '%s\n' "$reports" | awk -v check="$check" -v outOfAmmo="$outOfAmmo" '
function field(name,   m) {
    if (!match($0, "\"" name "\":[^,}]*")) return "";
    m = substr($0, RSTART + length(name) + 3, RLENGTH - length(name) - 3);
    gsub(/"/, "", m);
    return m;
}
# "name":[x,y,z] into v[1..3]; 0 for null.
function vec(name, v,   m) {
    if (!match($0, "\"" name "\":\\[[^]]*\\]")) return 0;
    m = substr($0, RSTART + length(name) + 4, RLENGTH - length(name) - 5);
    return split(m, v, ",") == 3;
}
{
    state = field("state"); frame = field("frame") + 0;
    # From the first frame of play (a battle in Play, or the home area with its player): what
    # comes before is start-up and the load.
    if (!playing && state != "Play" && !(state == "Idle" && field("position") != "null")) next;
    if (!playing) {
        playing = 1; yaw0 = field("yaw"); pitch0 = field("pitch"); vec("position", start); weapon0 = field("weapon"); item0 = field("item")
        health0 = field("health"); shield0 = field("shield")  # as Ready set them
    }
    if (state != last) {
        if (state == "WaitGameOver") { waits++; waitAt = frame }
        if (state == "GameOver" && !overAt) overAt = frame;
        changes = changes " " state "@" frame;
        last = state;
    }
    yaw = field("yaw"); pitch = field("pitch"); health = field("health");
    mag = field("magazine"); reserve = field("reserve"); label = field("ammoLabel");
    # Counts of the first slot only (another weapon in hand has its own); no slot yet reads -1.
    slot = field("slot");
    if (slot != "null" && slot != "-1" && slot != lastSlot) { slots = slots " " slot; lastSlot = slot }
    if (mag != "null" && mag != lastMag && slot == "0") {
        if (lastMag != "" && mag + 0 < lastMag + 0) shots += lastMag - mag;
        if (mag + 0 == 29 && !at29) at29 = frame;
        if (mag + 0 == 0 && !at0) at0 = frame;
        mags = mags " " mag; lastMag = mag;
    }
    if (mag != "null" && slot == "0" && (lowest == "" || mag + 0 < lowest)) lowest = mag + 0;
    if (label != lastLabel) { labels = labels " " label; lastLabel = label }
    if (reserve != "null" && reserve != lastReserve && slot == "0") { reserves = reserves " " reserve; lastReserve = reserve }
    weapon = field("weapon"); item = field("item");
    if (weapon0 == "null") weapon0 = weapon;
    if (weapon == weapon0 && mag != "null") { if (firstMag == "") firstMag = mag; else if (mag != firstMag) fired = 1 }
    if (state == "Idle") seenIdle = 1; else if (seenIdle) notIdle++;
    vehicle = field("vehicle"); nearVehicle = field("nearVehicle"); grounded = field("grounded");
    hasCar = vec("vehiclePosition", car); vec("position", at);
    if (vehicle == "null" && nearVehicle != "null" && !drove) walkedTo = nearVehicle;
    if (vehicle != "null") {
        if (!drove) { drove = vehicle; fromX = car[1]; fromZ = car[3] }
        if (vehicle != drove) other = vehicle;
        toX = car[1]; toZ = car[3];
    }
    shield = field("shield"); enemies = field("enemies") + 0; allies = field("allies") + 0;
    pooled = field("pooled") + 0; spawned = field("spawned") + 0;
    if (enemies > maxEnemies) maxEnemies = enemies;
    if (allies > maxAllies) maxAllies = allies;
    if (allies > 0 && (health != health0 || shield != shield0) && !hurtWithAllies) hurtWithAllies = frame;
    if (maxEnemies > 0 && enemies < maxEnemies && !enemyFell) enemyFell = frame;
    if (shield + 0 < shield0 + 0 && !shieldFell) shieldFell = frame;
    if (health + 0 < health0 + 0 && !healthFell) { healthFell = frame; shieldThen = shield }
    figuresNow = enemies + allies;
    if (!killedAt && lastFigures > 0 && figuresNow == 0) { killedAt = frame; killedFrom = lastFigures; bodies = spawned }
    if (killedAt && !backAt && spawned == 0) backAt = frame;
    if (backAt && !respawnAt && figuresNow > 0) { respawnAt = frame; totalBefore = lastTotal }
    lastFigures = figuresNow; lastTotal = pooled + spawned; lastSpawned = spawned;
}
END {
    print "states:" changes;
    if (check == "killzone") {
        if (waits != 1) { print "WaitGameOver entered " waits " times"; exit 1 }
        if (!overAt || overAt - waitAt < 90 || overAt - waitAt > 110) {
            print "GameOver at " overAt ", WaitGameOver at " waitAt; exit 1 }
        if (last != "GameOver") { print "ended in " last; exit 1 }
        if (health + 0 != 0) { print "health " health; exit 1 }
        print "ok: one WaitGameOver at " waitAt ", GameOver at " overAt;
        exit 0;
    }
    if (check ~ /^turn=/) {
        want = substr(check, 6) + 0;
        turned = yaw - yaw0; while (turned < -180) turned += 360; while (turned > 180) turned -= 360;
        if (turned - want > 0.01 || want - turned > 0.01) { print "turned " turned ", expected " want; exit 1 }
        if (pitch != pitch0) { print "pitch moved from " pitch0 " to " pitch; exit 1 }
        print "ok: turned " turned;
        exit 0;
    }
    if (check ~ /^ammo=/) {
        n = substr(check, 6) + 0; want = "";
        for (round = 0; round < 2; round++) for (i = n; i >= 0; i--) want = want " " i;
        print "magazine:" mags; print "reserve:" reserves;
        if (mags != want) { print "expected magazine" want; exit 1 }
        if (reserves != " " n " 0") { print "expected reserve " n " 0"; exit 1 }
        if (outOfAmmo != 1) { print "\"Out of ammo\" logged " outOfAmmo " times"; exit 1 }
        print "labels:" labels;
        if (labels != " null low null out") { print "expected the labels null low null out"; exit 1 }
        print "ok: emptied twice, nothing fired from the empty magazine, reloaded once, out of ammo";
        exit 0;
    }
    if (check == "held") {
        print "reserve:" reserves; print "rounds fired: " shots; print "labels:" labels;
        if (shots != 150) { print "expected 150 rounds"; exit 1 }
        if (lowest != 0) { print "the magazine went down to " lowest; exit 1 }
        if (reserves != " 120 90 60 30 0") { print "expected four reloads of 30"; exit 1 }
        # 29 cooldowns of 0.09 s at 60 fps: 156.6 frames.
        if (at0 - at29 < 156 || at0 - at29 > 158) { print "the first magazine took " at0 - at29 " frames"; exit 1 }
        if (outOfAmmo < 1 || label != "out") { print "not out of ammo at the end: " label; exit 1 }
        print "ok: 150 rounds, four reloads, out of ammo";
        exit 0;
    }
    if (check ~ /^taps=/) {
        n = substr(check, 6) + 0;
        print "magazine in slot 0:" mags; print "reserve:" reserves; print "slots:" slots;
        if (mags != " " n " " n - 1 " " n - 2 " " n) { print "expected two shots and a reload"; exit 1 }
        if (reserves != " " n " " n - 2) { print "expected the reload to take 2 from the reserve"; exit 1 }
        if (slots != " 0 1 0") { print "expected slot 1, then slot 0 again"; exit 1 }
        print "ok: tapped twice, reloaded, switched and back";
        exit 0;
    }
    if (check ~ /^spawn=/) {
        n = substr(check, 7) + 0;
        print "enemies: most " maxEnemies + 0 ", last " enemies ", allies " maxAllies + 0;
        if (maxEnemies != n || enemies != n || maxAllies != 0) { print "expected " n " enemies, no allies"; exit 1 }
        print "ok: " n " enemies on the floor, none from the high wall";
        exit 0;
    }
    if (check == "fight") {
        print "enemies " maxEnemies "; shield fell at " shieldFell ", health at " healthFell " (shield then " shieldThen ")";
        if (maxEnemies == 0) { print "no enemies"; exit 1 }
        if (!shieldFell || !healthFell || healthFell < shieldFell || shieldThen + 0 != 0) {
            print "expected the shield to fall, then the health once the shield was gone"; exit 1 }
        print "ok: the enemies fought back";
        exit 0;
    }
    if (check ~ /^allies=/) {
        n = substr(check, 8) + 0;
        print "allies " maxAllies ", enemies " maxEnemies "; an enemy fell at " enemyFell "; hurt while allies lived at " hurtWithAllies;
        if (maxAllies != n || maxEnemies != n) { print "expected " n " of each"; exit 1 }
        if (hurtWithAllies) { print "the player was hurt while an ally lived"; exit 1 }
        if (!enemyFell) { print "no enemy fell: nobody fought"; exit 1 }
        print "ok: unharmed while an ally lived";
        exit 0;
    }
    if (check ~ /^killall=/) {
        n = substr(check, 9) + 0;
        print "killed " killedFrom " at " killedAt " (bodies " bodies "), back in the pool at " backAt \
              ", respawned at " respawnAt "; pooled+spawned " totalBefore " before, " lastTotal " at the end";
        if (killedFrom != n || bodies != n) { print "expected " n " figures gone from the lists in one frame, bodies kept"; exit 1 }
        if (backAt - killedAt < 178 || backAt - killedAt > 184) { print "expected the bodies back in the pool 3 s later"; exit 1 }
        if (figuresNow != n || lastSpawned != n) { print "expected " n " figures spawned again"; exit 1 }
        if (lastTotal != totalBefore) { print "a new instance was made"; exit 1 }
        print "ok: killed in one frame, back in the pool 3 s later, spawned again from it";
        exit 0;
    }
    if (check ~ /^menu=/) {
        split(substr(check, 6), chosen, ":");
        print "item: " item0 " -> " item "; slot " slot ": " weapon0 " -> " weapon;
        if (item != chosen[1]) { print "expected item " chosen[1]; exit 1 }
        if (weapon != chosen[2] || slot != "0") { print "expected " chosen[2] " in slot 0"; exit 1 }
        if (weapon0 == chosen[2] || item0 == chosen[1]) { print "the item was chosen already at the start"; exit 1 }
        if (fired) { print weapon0 " fired through the menu"; exit 1 }
        if (slots != " 0") { print "slots taken:" slots; exit 1 }
        if (yaw != yaw0 || pitch != pitch0) { print "the view turned from " yaw0 " to " yaw; exit 1 }
        if (last != "Play") { print "ended in " last; exit 1 }
        print "ok: chose " item ", " weapon " in slot 0";
        exit 0;
    }
    if (check ~ /^drive=/) {
        want = substr(check, 7) + 0;
        if (!seenIdle || notIdle) { print notIdle " reports out of Idle after it"; exit 1 }
        if (walkedTo == "") { print "the player never stood in the zone of a vehicle on foot"; exit 1 }
        if (!drove) { print "never got in"; exit 1 }
        if (walkedTo != drove || other != "") { print "walked to " walkedTo ", drove " drove " " other; exit 1 }
        along = toZ - fromZ; across = toX - fromX; if (across < 0) across = -across;
        print "drove " drove " " along " m along, " across " m across";
        if (along < want) { print "expected at least " want " m along the road"; exit 1 }
        if (across > 1) { print "expected less than 1 m across"; exit 1 }
        if (vehicle != "null") { print "still in the vehicle at the end"; exit 1 }
        if (!hasCar || nearVehicle != drove) { print "not beside " drove " at the end"; exit 1 }
        dx = at[1] - car[1]; dz = at[3] - car[3]; gap = sqrt(dx * dx + dz * dz);
        if (gap > 4) { print "ended " gap " m from the vehicle"; exit 1 }
        if (grounded != "true") { print "not on the ground at the end"; exit 1 }
        print "ok: walked to " drove ", drove " along " m, got out " gap " m from it";
        exit 0;
    }
    print "unknown check " check; exit 1;
}'
