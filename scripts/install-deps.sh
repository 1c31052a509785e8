#!/usr/bin/env bash
# Installs the Debian packages the build, the window and the tests need.
# Does nothing (and needs no network) when they are all present.
set -euo pipefail

packages=(
  cmake make g++ pkg-config
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-image-formats-plugins libgl-dev
  libjpeg-dev zlib1g-dev libgtest-dev libbenchmark-dev
  # the batch's reads of many small picture files at a time through io_uring
  # (the build reads each file alone without it)
  liburing-dev
  fonts-wqy-microhei python3
  # the fuzz targets: clang with libFuzzer and the sanitizers' run-time
  clang libclang-rt-14-dev
  # the check that the engine's sources compile for arm64 as well
  g++-aarch64-linux-gnu
  # Qt's own texts (the file dialogs, the message boxes) in Traditional Chinese
  qt6-translations-l10n
  # what the tests alone use: the batch's GNU parallel pipeline, the record schema, and
  # the Debian package they unpack
  parallel python3-jsonschema dpkg
  # the locale sources a test makes a German locale from, with the C library's translations
  locales libc-l10n
  # the installed manual pages, read with man -l, and the desktop entry's check
  man-db desktop-file-utils
  # the window's screenshots in docs/, taken under a virtual X server
  xvfb xauth
  # the Python module, its tests and the cluster it runs on; the virtual
  # environment that pip installs it into
  pybind11-dev python3-dev python3-numpy python3-pytest python3-dask python3-distributed python3-venv
  # the data-set calls, the scikit-learn transformer and the printed-characters
  # example, which draws Traditional Chinese in the TW fonts Debian ships
  python3-pandas python3-sklearn python3-pil
  fonts-arphic-ukai fonts-arphic-uming fonts-cwtex-fs fonts-cwtex-heib fonts-cwtex-kai fonts-cwtex-ming
  fonts-cwtex-yen
  # the examples' data set and the benchmarks' NumPy and OpenCV peers
  dataset-fashion-mnist python3-opencv
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
