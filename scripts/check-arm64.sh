#!/usr/bin/env bash
# Whether the engine's sources compile for arm64: every source of the engine's
# layers (all but platform/qt, which needs Qt GUI) is checked by Debian's
# cross compiler as a build for arm64 takes it, without the kernels of x86-64
# (imaging/x86/, features/x86/). Only syntax and types are checked, nothing is linked; the
# build on x86-64 with CHARCELL_PLAIN_LANES links the same plain lanes.
set -euo pipefail
cd "$(dirname "$0")/.."
compiler=aarch64-linux-gnu-g++
command -v "$compiler" >/dev/null || { echo "check-arm64: $compiler is missing (scripts/install-deps.sh)" >&2; exit 1; }

# The C libraries' headers the engine includes, alone in a folder of their
# own: none of them depends on the processor, and adding the host's include
# folders instead would bring in its C library and x86-64 headers.
headers="$(mktemp -d)"
trap 'rm -rf "$headers"' EXIT
cp /usr/include/{jpeglib.h,jmorecfg.h,jerror.h,zlib.h,zconf.h} "$headers"
cp "/usr/include/$(gcc -print-multiarch)/jconfig.h" "$headers"
# liburing's, when it is there; the build leaves platform/uring/ out without
# it, and so does this check.
without_uring=(-not -path 'platform/uring/*')
if [[ -e /usr/include/liburing.h ]]; then
  cp -r /usr/include/liburing.h /usr/include/liburing "$headers"
  without_uring=()
fi

mapfile -d '' sources < <(find platform workspace pictures imaging features road batch -name '*.cpp' \
  -not -path 'platform/qt/*' -not -path '*/x86/*' "${without_uring[@]}" -print0 | sort -z)
# The warnings of the normal build, as errors: one that arm64 alone shows
# would otherwise scroll by unseen. The places of libcharcell-qt that CMake
# gives the platform stand in by one of their kind.
printf '%s\0' "${sources[@]}" |
  xargs -0 -n 1 -P "$(nproc)" "$compiler" -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I. -isystem "$headers" \
    -DCHARCELL_QT_LIBRARY_PLACES='"."'
echo "The engine's ${#sources[@]} sources compile for arm64."
