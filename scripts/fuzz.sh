#!/usr/bin/env bash
# Builds the libFuzzer targets, one per fuzz/fuzz_<name>.cpp, with clang, ASan
# and UBSan in build-fuzz/, then runs them or minimises their corpora.
#
#   scripts/fuzz.sh run [--seconds N] [--into DIR] [name...]
#       Runs each target for N seconds (default 60), one after another, on a
#       copy of its corpus fuzz/corpus/<name>/; the committed corpus stays as
#       it is. With --into, the grown copy is kept in DIR/<name>/ for a merge.
#       Any crash, sanitizer report, leak, timeout or out-of-memory fails the
#       run; the input that caused it is left in build-fuzz/artifacts/ and
#       the end of libFuzzer's report is printed. libFuzzer's whole output
#       goes to build-fuzz/logs/<name>.log; the run ends with one line per
#       target and one overall: inputs run, inputs that reached new code
#       (kept in the grown copy), and findings.
#   scripts/fuzz.sh merge [--from DIR] [name...]
#       Minimises each committed corpus: libFuzzer's -merge=1 copies into a
#       fresh folder only the inputs of fuzz/corpus/<name>/ (and DIR/<name>/)
#       that reach code no other kept input reaches (hit counts don't count,
#       which keeps the corpus small), and that folder replaces
#       fuzz/corpus/<name>/. An input kept from the committed corpus keeps
#       its file name.
#
# Without names, every target. A file fuzz/fuzz_<name>.dict, if there is one,
# is passed to its target as a dictionary.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
}

mode="${1:-}"
[ "$mode" = run ] || [ "$mode" = merge ] || usage
shift
seconds=60
extra=""
names=()
while [ $# -gt 0 ]; do
    case "$1" in
        --seconds) seconds="${2:?}"; shift 2 ;;
        --into | --from) extra="$(realpath -m "${2:?}")"; shift 2 ;;
        -*) usage ;;
        *) names+=("$1"); shift ;;
    esac
done
if [ ${#names[@]} -eq 0 ]; then
    for source in fuzz/fuzz_*.cpp; do
        names+=("$(basename "$source" .cpp)")
    done
fi
for name in "${names[@]}"; do
    [ -f "fuzz/$name.cpp" ] || { echo "no fuzz target fuzz/$name.cpp" >&2; exit 2; }
done

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKQ_XMLPARSER_BUILD_FUZZERS=ON -DKQ_XMLPARSER_BUILD_TESTS=OFF -DKQ_XMLPARSER_BUILD_EXAMPLES=OFF >/dev/null
nice cmake --build build-fuzz -j 2 --target "${names[@]}"

artifacts="$PWD/build-fuzz/artifacts"
logs="$PWD/build-fuzz/logs"
mkdir -p "$artifacts" "$logs"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# The value of one of libFuzzer's final statistics in a log, 0 when absent.
final_stat() {
    sed -n "s/^stat::$2: *\([0-9]*\)\$/\1/p" "$1" | tail -n 1 | grep . || echo 0
}

failed=()
summary=()
total_runs=0
total_new=0
total_findings=0
for name in "${names[@]}"; do
    corpus="fuzz/corpus/$name"
    options=(-rss_limit_mb=2048 -timeout=10 "-artifact_prefix=$artifacts/$name-")
    if [ -f "fuzz/$name.dict" ]; then
        options+=("-dict=fuzz/$name.dict")
    fi
    if [ "$mode" = run ]; then
        grown="${extra:-$work}/$name"
        mkdir -p "$grown"
        if [ -d "$corpus" ]; then
            cp -R "$corpus/." "$grown/"
        fi
        echo "--- $name for ${seconds}s (log: $logs/$name.log)"
        log="$logs/$name.log"
        marker="$work/$name.start"
        touch "$marker"
        status=0
        nice "build-fuzz/fuzz/$name" -max_total_time="$seconds" -print_final_stats=1 "${options[@]}" "$grown" \
            >"$log" 2>&1 || status=$?
        runs=$(final_stat "$log" number_of_executed_units)
        new=$(final_stat "$log" new_units_added)
        findings=$(find "$artifacts" -maxdepth 1 -type f -name "$name-*" -newer "$marker" | wc -l)
        if [ $status -ne 0 ]; then
            failed+=("$name")
            # A finding that left no input behind (a crash of the target's
            # own set-up, say) still counts as one.
            [ "$findings" -gt 0 ] || findings=1
            tail -n 60 "$log"
        fi
        total_runs=$((total_runs + runs))
        total_new=$((total_new + new))
        total_findings=$((total_findings + findings))
        summary+=("$(printf '%-24s %12s runs %6s new inputs %4s findings' "$name" "$runs" "$new" "$findings")")
    else
        sources=()
        [ -d "$corpus" ] && sources+=("$corpus")
        [ -n "$extra" ] && [ -d "$extra/$name" ] && sources+=("$extra/$name")
        [ ${#sources[@]} -gt 0 ] || continue
        fresh="$work/$name"
        mkdir -p "$fresh"
        echo "--- merging ${sources[*]} for $name (log: $logs/$name-merge.log)"
        nice "build-fuzz/fuzz/$name" -merge=1 -use_counters=0 "${options[@]}" "$fresh" "${sources[@]}" \
            >"$logs/$name-merge.log" 2>&1 || {
            tail -n 60 "$logs/$name-merge.log"
            failed+=("$name")
            continue
        }
        # libFuzzer names each kept input by the SHA-1 of its bytes.
        if [ -d "$corpus" ]; then
            for file in "$corpus"/*; do
                [ -f "$file" ] || continue
                hash="$(sha1sum "$file" | cut -d' ' -f1)"
                if [ -f "$fresh/$hash" ] && [ "$hash" != "$(basename "$file")" ]; then
                    mv "$fresh/$hash" "$fresh/$(basename "$file")"
                fi
            done
        fi
        rm -rf "$corpus"
        mkdir -p "$corpus"
        cp -R "$fresh/." "$corpus/"
        echo "$name: $(find "$corpus" -type f | wc -l) inputs, $(cat "$corpus"/* | wc -c) bytes"
    fi
done

if [ "$mode" = run ]; then
    echo "=== fuzzing, ${seconds}s per target"
    printf '%s\n' "${summary[@]}"
    echo "overall: ${#names[@]} targets, $total_runs runs, $total_new new inputs, $total_findings findings"
fi
if [ ${#failed[@]} -gt 0 ]; then
    echo "failed: ${failed[*]} (inputs in $artifacts)" >&2
    exit 1
fi
