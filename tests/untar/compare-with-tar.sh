#!/bin/sh
# compare-with-tar.sh TOOL [EMULATOR...]: runs the built quon-untar (through the emulator, for the
# Windows build) on every fixture package and compares what it extracts with what `tar -xzf`
# extracts from the same package: the same entries, the same bytes and, natively, the same
# execute bits. The GNU long-name package must fail instead, with the "bad header csum" line.
set -eu
tool=$1
shift
fixtures=$(cd "$(dirname "$0")/fixtures" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

# The program's path form: drive Z: is the root, natively as under Wine.
windows() {
    printf 'Z:%s' "$1" | tr / '\\'
}

# One line per entry: its type, for a file its execute bit (natively) and its bytes' checksum.
listing() {
    (cd "$1" && find . -mindepth 1 | LC_ALL=C sort | while IFS= read -r entry; do
        if [ -d "$entry" ]; then
            echo "d $entry"
        else
            exec=-
            if [ $# -eq 1 ] && [ -x "$entry" ]; then exec=x; fi
            echo "f $exec $(sha256sum < "$entry" | cut -d' ' -f1) $entry"
        fi
    done)
}

status=0
for package in "$fixtures"/*.tgz; do
    name=$(basename "$package")
    mkdir "$work/tool" "$work/tar"
    set +e
    "$@" "$tool" "$(windows "$package")" "$(windows "$work/tool")" > "$work/out" 2>&1
    code=$?
    set -e
    tar -xzf "$package" -C "$work/tar"
    case $name in
    *-longname.tgz)
        expected="Untar $(windows "$package"): bad header csum"
        if [ $code -ne 1 ] || [ "$(tr -d '\r' < "$work/out")" != "$expected" ]; then
            echo "FAIL $name: expected exit 1 and \"$expected\", got exit $code:"
            cat "$work/out"
            status=1
        else
            echo "ok   $name (fails loudly, as it should)"
        fi
        ;;
    *)
        if [ $# -eq 0 ]; then
            listing "$work/tool" > "$work/tool.list"
            listing "$work/tar" > "$work/tar.list"
        else
            listing "$work/tool" no-exec > "$work/tool.list"
            listing "$work/tar" no-exec > "$work/tar.list"
        fi
        if [ $code -ne 0 ] || [ -s "$work/out" ] ||
            ! diff -u "$work/tar.list" "$work/tool.list" > "$work/diff"; then
            echo "FAIL $name: exit $code"
            cat "$work/out" "$work/diff"
            status=1
        else
            echo "ok   $name ($(wc -l < "$work/tar.list") entries)"
        fi
        ;;
    esac
    rm -rf "$work/tool" "$work/tar"
done
exit $status
