#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with. Quiet and quick when all are
# present; as root it installs what is missing with apt-get; otherwise it prints the line to run.
set -euo pipefail

#
#   tools/ensure-deps.sh        everything: the game, the tests, the benchmarks, the web build
#   tools/ensure-deps.sh game   what building and playing the game needs (make run)

# The game's own packages.
packages=(
  g++ cmake ninja-build make pkg-config
  libbullet-dev libsdl2-dev libopenal-dev nlohmann-json3-dev libglm-dev libpcre2-dev libicu-dev
  libspdlog-dev libfmt-dev uuid-dev libstb-dev libimgui-dev
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri fonts-dejavu-core
)
if [ "${1:-all}" != game ]; then
  packages+=(
    # Tests, benchmarks, instruction counts, fuzzing and formatting.
    libgtest-dev libgmock-dev libbenchmark-dev valgrind clang libclang-rt-14-dev clang-format
    # The browser build and its test (tools/web-deps.sh): the compiler, the browser, what
    # unpacks Debian's source packages, and ICU's data packager.
    emscripten chromium dpkg-dev xz-utils icu-devtools
  )
fi

installed=" $(dpkg-query -W -f='${db:Status-Status}:${Package} ' "${packages[@]}" 2>/dev/null || true) "
missing=()
for p in "${packages[@]}"; do
  [[ "$installed" == *" installed:$p "* ]] || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

line="apt-get install -y --no-install-recommends ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages. Install them with:" >&2
  echo "  sudo apt-get update && sudo $line" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
