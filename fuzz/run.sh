#!/bin/sh
# Builds the fuzz targets of the TCP framing with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer, and runs each for a bounded time over the
# seed corpus in fuzz/corpus:
#   fuzz_netparser  bytes of a peer through the message assembler and parser;
#   fuzz_session    bytes through a connection session of a reactor, and
#                   records through the writer and back through a session;
#   fuzz_gvcp       the discovery protocol's packet readers, over the seeds in
#                   fuzz/corpus_gvcp;
#   fuzz_zrp        the text protocol's parsing steps and cell configuration
#                   text, over the seeds in fuzz/corpus_zrp.
# Skipped (exit 0) when clang++ is not installed. FUZZ_SECONDS sets the time
# of each TCP target (default 30), FUZZ_GVCP_SECONDS that of fuzz_gvcp and
# FUZZ_ZRP_SECONDS that of fuzz_zrp (default 20 each).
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
for h in tcptsk_info session tcpreactor; do
    "$moc" "$root/NetCore/$h.h" -o "$work/moc_$h.cpp"
done

# Qt is built for position-independent code, hence -fPIC. Undefined behaviour
# stops the run like a memory error does. Each source is compiled once, three
# at a time, for all targets.
flags="-std=c++17 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined"
cflags="$(pkg-config --cflags Qt5Core Qt5Network opencv4) -I$root"
common="recvassembler sci_execobj_recv sci_execobj_recv_base ctask_formdata tcptsk_info"
reactor="session tcpreactor sci_execobj_send"
{
    for f in $common $reactor; do echo "$root/NetCore/$f.cpp"; done
    for f in tcptsk_info session tcpreactor; do echo "$work/moc_$f.cpp"; done
    echo "$root/NetCore/udp_acam_gvcp.cpp"
    echo "$root/NetCore/publictools_2.cpp"
    echo "$root/app/sysroot.cpp"
    echo "$here/fuzz_netparser.cpp"
    echo "$here/fuzz_session.cpp"
    echo "$here/fuzz_gvcp.cpp"
    for f in zrp_text zrp_cellcfg; do echo "$root/NetCore/$f.cpp"; done
    echo "$here/fuzz_zrp.cpp"
} | xargs -P 3 -I{} sh -c 'clang++ '"$flags $cflags"' -c "$1" -o "'"$work"'/$(basename "$1" .cpp).o"' sh {}
objs() { for f in "$@"; do printf '%s ' "$work/$f.o"; done; }
libs="$(pkg-config --libs Qt5Core Qt5Network) -lopencv_core"
clang++ $flags $(objs fuzz_netparser $common moc_tcptsk_info) $libs -o "$work/fuzz_netparser"
clang++ $flags $(objs fuzz_session $common $reactor moc_tcptsk_info moc_session moc_tcpreactor) $libs \
    -o "$work/fuzz_session"
clang++ $flags $(objs fuzz_gvcp udp_acam_gvcp publictools_2 sysroot) $(pkg-config --libs Qt5Core Qt5Network) \
    -o "$work/fuzz_gvcp"
clang++ $flags $(objs fuzz_zrp zrp_text zrp_cellcfg publictools_2 sysroot) $(pkg-config --libs Qt5Core Qt5Network) \
    -o "$work/fuzz_zrp"

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# New inputs go to scratch corpora; the committed seeds stay as they are.
for t in fuzz_netparser fuzz_session; do
    mkdir -p "$work/corpus_$t"
    echo "fuzz: $t for $seconds s"
    "$work/$t" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 "$work/corpus_$t" "$here/corpus"
done
mkdir -p "$work/corpus_gvcp"
echo "fuzz: fuzz_gvcp for ${FUZZ_GVCP_SECONDS:-20} s"
"$work/fuzz_gvcp" -max_total_time="${FUZZ_GVCP_SECONDS:-20}" -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 "$work/corpus_gvcp" "$here/corpus_gvcp"

mkdir -p "$work/corpus_zrp"
echo "fuzz: fuzz_zrp for ${FUZZ_ZRP_SECONDS:-20} s"
"$work/fuzz_zrp" -max_total_time="${FUZZ_ZRP_SECONDS:-20}" -rss_limit_mb=2048 -max_len=2048 \
    -print_final_stats=1 "$work/corpus_zrp" "$here/corpus_zrp"
