#!/usr/bin/env bash
# Builds the save file reader's libFuzzer target with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs it with the save file fixtures as its seed corpus.
#   scripts/fuzz-save.sh                 one million executions (the default)
#   scripts/fuzz-save.sh -runs=100000    any libFuzzer flags replace the defaults' run count
#   scripts/fuzz-save.sh --coverage      line and branch coverage of the reader over the corpus
#                                        grown so far (and the seeds), without sanitizers
# The corpus grows in build/fuzz/corpus; crashes land in build/fuzz/artifacts.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=build/fuzz
mkdir -p "$out/obj" "$out/corpus" "$out/artifacts"

CXX=${CXX:-clang++}
flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined
       -fno-sanitize-recover=undefined -I"$root" -I/usr/include/glm -DGLM_FORCE_SILENT_WARNINGS)
link=(-fsanitize=fuzzer,address,undefined)
binary=$out/save-file-fuzz
coverage=0
if [[ "${1:-}" == "--coverage" ]]; then
  coverage=1
  shift
  mkdir -p "$out/cov-obj"
  flags=(-std=c++20 -g -O1 -fsanitize=fuzzer-no-link -fprofile-instr-generate -fcoverage-mapping -I"$root")
  link=(-fsanitize=fuzzer -fprofile-instr-generate)
  binary=$out/save-file-fuzz-coverage
fi
objdir=$out/obj
[[ $coverage -eq 0 ]] || objdir=$out/cov-obj

# The reader, the profile records and what they need from the engine core.
sources=(engine/core/*.cpp engine/assets/Json.cpp
         game/persistence/Nrbf.cpp game/persistence/SaveFile.cpp game/persistence/SaveSchema.cpp
         game/persistence/SaveJson.cpp game/persistence/UserData.cpp game/persistence/DateTimeConverter.cpp
         tools/fuzz/SaveFileFuzz.cpp)

objects=()
for src in "${sources[@]}"; do
  obj="$objdir/$(echo "$src" | tr / _).o"
  if [[ ! -f "$obj" || "$src" -nt "$obj" ]] || [[ -n "$(find game/persistence engine/core engine/assets -name '*.h' -newer "$obj" -print -quit)" ]]; then
    echo "compile $src"
    "$CXX" "${flags[@]}" -c "$src" -o "$obj"
  fi
  objects+=("$obj")
done
"$CXX" "${link[@]}" "${objects[@]}" -lspdlog -lfmt -pthread -o "$binary"

# The fixtures' save files only, not their JSON.
seeds=$out/seeds
mkdir -p "$seeds"
cp tests/fixtures/save-files/*.gd "$seeds/"
if [[ $coverage -eq 1 ]]; then
  LLVM_PROFILE_FILE="$out/save.profraw" "$binary" -runs=0 "$out/corpus" "$seeds" > /dev/null 2>&1
  llvm-profdata merge -sparse "$out/save.profraw" -o "$out/save.profdata"
  exec llvm-cov report "$binary" -instr-profile="$out/save.profdata" \
    game/persistence/Nrbf.cpp game/persistence/SaveFile.cpp game/persistence/SaveSchema.cpp
fi
args=("$@")
[[ ${#args[@]} -gt 0 ]] || args=(-runs=1000000)
# The leak check runs after each input that allocated more than it freed; malloc and rss
# limits make any input that asks for a large block a failure of its own.
exec env ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$out/save-file-fuzz" -max_len=8192 -malloc_limit_mb=64 -rss_limit_mb=1024 -detect_leaks=1 -print_final_stats=1 \
  -artifact_prefix="$out/artifacts/" "${args[@]}" "$out/corpus" "$seeds"
