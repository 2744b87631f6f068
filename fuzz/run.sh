#!/bin/sh
# Builds the TCP message parser with libFuzzer and AddressSanitizer and fuzzes it
# for a bounded time over the seed corpus in fuzz/corpus. Skipped (exit 0) when
# clang++ is not installed. FUZZ_SECONDS sets the time (default 30).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
seconds=${FUZZ_SECONDS:-30}

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: clang++ not found, parser fuzzing skipped"
    exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/netparser-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

moc=$(pkg-config --variable=host_bins Qt5Core)/moc
[ -x "$moc" ] || moc=$(command -v moc)
"$moc" "$root/NetCore/tcptsk_info.h" -o "$work/moc_tcptsk_info.cpp"

# Qt is built for position-independent code, hence -fPIC.
clang++ -std=c++17 -g -O1 -fPIC -fsanitize=fuzzer,address \
    $(pkg-config --cflags Qt5Core Qt5Network opencv4) -I"$root/NetCore" \
    "$here/fuzz_netparser.cpp" \
    "$root/NetCore/recvassembler.cpp" \
    "$root/NetCore/sci_execobj_recv.cpp" \
    "$root/NetCore/sci_execobj_recv_base.cpp" \
    "$root/NetCore/ctask_formdata.cpp" \
    "$root/NetCore/tcptsk_info.cpp" \
    "$work/moc_tcptsk_info.cpp" \
    $(pkg-config --libs Qt5Core Qt5Network) -lopencv_core \
    -o "$work/fuzz_netparser"

# New inputs go to the scratch corpus; the committed seeds stay as they are.
mkdir -p "$work/corpus"
"$work/fuzz_netparser" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 "$work/corpus" "$here/corpus"

# The discovery protocol's packet readers, over the seeds in fuzz/corpus_gvcp.
# FUZZ_GVCP_SECONDS sets the time (default 20).
clang++ -std=c++17 -g -O1 -fPIC -fsanitize=fuzzer,address \
    $(pkg-config --cflags Qt5Core Qt5Network) -I"$root/NetCore" \
    "$here/fuzz_gvcp.cpp" "$root/NetCore/udp_acam_gvcp.cpp" "$root/NetCore/publictools_2.cpp" \
    $(pkg-config --libs Qt5Core Qt5Network) -o "$work/fuzz_gvcp"
mkdir -p "$work/corpus_gvcp"
"$work/fuzz_gvcp" -max_total_time="${FUZZ_GVCP_SECONDS:-20}" -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 "$work/corpus_gvcp" "$here/corpus_gvcp"
