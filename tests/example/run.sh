#!/usr/bin/env bash
# Checks the example host: run.sh CHECK PROGRAM WORK_DIR SAMPLE, where CHECK is
#   sample    - it reports on its sample and saves the edited document, whose
#               summary tallies the items the saved document holds
#   missing   - an input that can't be read gives exit status 1 and no output file
#   damaged   - a damaged copy of the sample gives exit status 1 and a message
#               that names the file and the place of the damage
#   own-input - it refuses to write over its input
#   bad-output - an output it can't save to (a missing folder, a folder, a new
#               file in a folder that takes none, an existing file it may not
#               write) gives exit status 1 and a message naming it, before any
#               report, and leaves the folder as it was
#   save-fails - an output that fails only when written (/dev/full) gives
#               exit status 1 after the report, with the same wording
#   bad-option - an option it does not know is named, with the usage
#   find      - --find lists the name, line and value of each element a path
#               selects in the sample, saves nothing, and refuses a malformed
#               path with the check's message and exit status 2
#   bad-values - the damaged sample beside SAMPLE, whose quantity, reorder
#               level and price are each once no number, gives exit status 1,
#               a message for each with its file and line, and no output file
set -euo pipefail
check=$1 program=$2 work=$3 sample=$4
rm -rf "$work"
mkdir -p "$work"
cd "$work"

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

case "$check" in
    sample)
        "$program" > stdout.txt || fail "exit status $? on the sample"
        test -s inventory-report.xml || fail "no inventory-report.xml"
        grep -q 'sku="WASHER-M8"' inventory-report.xml || fail "inserted item missing"
        grep -q '<quantity unit="pcs">1700</quantity>' inventory-report.xml || fail "edited quantity missing"
        if grep -q 'TAPE-PVC-19' inventory-report.xml; then fail "removed item still there"; fi
        # The saved file holds the text the program printed.
        sed -n '/^<inventory /,/^<\/inventory>$/p' stdout.txt | cmp -s - inventory-report.xml ||
            fail "printed text differs from the saved file"
        "$program" --output other.xml "$sample" > /dev/null || fail "explicit input and output"
        cmp -s other.xml inventory-report.xml || fail "explicit input gives another result"
        # The summary holds the number of items, their units and their value
        # (units times price) in the document as saved.
        tally=$(awk -F'[<>]' '
            /<item / { items++ }
            /<quantity[ >]/ { quantity = $3 }
            /<unitPrice>/ { units += quantity; value += quantity * $3 }
            END { printf "%d %d %.6g", items, units, value }' inventory-report.xml)
        summary=$(sed -n '/<summary>/,/<\/summary>/p' inventory-report.xml |
            awk -F'[<>]' '/<(items|units|stockValue)>/ { printf "%s%s", sep, $3; sep = " " }')
        test "$summary" = "$tally" || fail "the summary '$summary' is not the saved document's stock '$tally'"
        left=$(find . -mindepth 1 ! -name stdout.txt ! -name inventory-report.xml ! -name other.xml)
        test -z "$left" || fail "files left in the output's folder: $left"
        ;;
    missing)
        status=0
        "$program" --output report.xml "$work/no-such-file.xml" > /dev/null 2> stderr.txt || status=$?
        test "$status" -eq 1 || fail "exit status $status for a missing input"
        grep -q 'no-such-file.xml' stderr.txt || fail "error does not name the input"
        test ! -e report.xml || fail "output written for a missing input"
        ;;
    damaged)
        # The sample cut short: its last line, the end tag of the top
        # element, is gone.
        sed '$d' "$sample" > damaged.xml
        status=0
        "$program" --output report.xml "$work/damaged.xml" > /dev/null 2> stderr.txt || status=$?
        test "$status" -eq 1 || fail "exit status $status for a damaged input"
        grep -q "^inventory_report: '$work/damaged.xml', line [0-9]*, column [0-9]*: " stderr.txt ||
            fail "the message does not name the file and the place: $(cat stderr.txt)"
        test ! -e report.xml || fail "output written for a damaged input"
        ;;
    bad-values)
        damaged="$(dirname "$sample")/inventory-damaged.xml"
        status=0
        "$program" --output report.xml "$damaged" > stdout.txt 2> stderr.txt || status=$?
        test "$status" -eq 1 || fail "exit status $status for values that are no numbers"
        for expected in "quantity 'twelve hundred'" "reorder level 'ten'" "price '0,12'"; do
            text=${expected#* \'}
            line=$(grep -n ">${text%\'}<" "$damaged" | cut -d: -f1)
            grep -qxF "inventory_report: $damaged, line $line: $expected is not a number" stderr.txt ||
                fail "no message for $expected on line $line: $(cat stderr.txt)"
        done
        test "$(wc -l < stderr.txt)" -eq 3 || fail "other messages: $(cat stderr.txt)"
        test ! -s stdout.txt || fail "reported on a damaged inventory"
        test ! -e report.xml || fail "output written for values that are no numbers"
        ;;
    own-input)
        cp "$sample" copy.xml
        status=0
        "$program" --output ./copy.xml "$work/copy.xml" > /dev/null 2>&1 || status=$?
        test "$status" -ne 0 || fail "wrote over its input"
        cmp -s copy.xml "$sample" || fail "input changed"
        ;;
    bad-output)
        mkdir folder
        # /proc takes no new file, also from root, whom permissions don't
        # stop; a file without write permission stops anyone else.
        outputs=("$work/no-such-folder/report.xml" "$work/folder" /proc/nope.xml)
        if [ "$(id -u)" -ne 0 ]; then
            echo "kept" > read-only.xml
            chmod a-w read-only.xml
            outputs+=("$work/read-only.xml")
        fi
        for output in "${outputs[@]}"; do
            status=0
            "$program" --output "$output" "$sample" > stdout.txt 2> stderr.txt || status=$?
            test "$status" -eq 1 || fail "exit status $status for the output $output"
            grep -q "^inventory_report: can't save the report to '$output': " stderr.txt ||
                fail "the message does not name the output: $(cat stderr.txt)"
            test ! -s stdout.txt || fail "a report printed before the output $output was refused"
        done
        test ! -e read-only.xml || test "$(cat read-only.xml)" = kept || fail "the read-only output changed"
        test -z "$(ls -A folder)" || fail "the check left files in the folder: $(ls -A folder)"
        ;;
    save-fails)
        status=0
        "$program" --output /dev/full "$sample" > stdout.txt 2> stderr.txt || status=$?
        test "$status" -eq 1 || fail "exit status $status for the output /dev/full"
        # The program sets no locale, so the system's text is the C locale's.
        grep -qxF "inventory_report: can't save the report to '/dev/full': cannot write '/dev/full': No space left on device" \
            stderr.txt ||
            fail "the message is not the one wording of a failed save: $(cat stderr.txt)"
        grep -q '^<inventory ' stdout.txt || fail "no report before the save"
        ;;
    bad-option)
        status=0
        "$program" --outptu report.xml > stdout.txt 2> stderr.txt || status=$?
        test "$status" -eq 2 || fail "exit status $status for an unknown option"
        grep -q "^inventory_report: unknown option '--outptu'$" stderr.txt ||
            fail "the message does not name the option: $(cat stderr.txt)"
        grep -q '^usage: ' stderr.txt || fail "no usage line: $(cat stderr.txt)"
        test ! -e report.xml || fail "output written after an unknown option"
        ;;
    find)
        "$program" --find "//item[@category='electrical']/quantity" > stdout.txt || fail "exit status $? for --find"
        expected=""
        for sku in CABLE-3G15 TAPE-PVC-19; do
            line=$(($(grep -n "sku=\"$sku\"" "$sample" | cut -d: -f1) + 2))
            quantity=$(sed -n "${line}s/.*<quantity [^>]*>\([0-9]*\)<\/quantity>.*/\1/p" "$sample")
            test -n "$quantity" || fail "the sample has no quantity two lines after $sku"
            expected+="quantity, line $line: '$quantity'"$'\n'
        done
        expected+="2 elements"
        test "$(cat stdout.txt)" = "$expected" || fail "--find listed: $(cat stdout.txt)"
        "$program" --find "/inventory/location[1]/item[last()]" "$sample" > stdout.txt || fail "--find from a file"
        grep -qxF "1 element" stdout.txt || fail "--find of one element: $(cat stdout.txt)"
        "$program" --find "//nothing" > stdout.txt || fail "exit status $? for no match"
        test "$(cat stdout.txt)" = "0 elements" || fail "--find of nothing: $(cat stdout.txt)"
        test ! -e inventory-report.xml || fail "--find saved a report"
        status=0
        "$program" --find "//item[@sku=BOLT]" > stdout.txt 2> stderr.txt || status=$?
        test "$status" -eq 2 || fail "exit status $status for a malformed path"
        grep -qxF "inventory_report: the path '//item[@sku=BOLT]': column 13: expected a literal in quotes" \
            stderr.txt || fail "the message does not say where: $(cat stderr.txt)"
        test ! -s stdout.txt || fail "listed something for a malformed path"
        ;;
    *) fail "unknown check $check" ;;
esac
