#!/usr/bin/env bash
# What the browser build needs: Debian's emscripten and chromium, and a sysroot of the
# libraries the game links, built with emscripten from Debian's source packages (SDL2, Bullet,
# fmt) beside Debian's header-only ones (glm, nlohmann-json, stb, OpenAL Soft's headers).
#
# The sysroot lives outside the clone, in ${XDG_CACHE_HOME:-~/.cache}/umbral-web/KEY, KEY naming
# the package versions and this script's recipe, so it is built once per machine and shared by
# every clone; a version or recipe change builds a new one beside it. Prints the sysroot's path
# on standard output (all else goes to standard error):
#
#   UMBRAL_WEB_SYSROOT=$(tools/web-deps.sh) cmake --preset web
set -euo pipefail
cd "$(dirname "$0")/.."
script=$PWD/tools/web-deps.sh
say() { echo "web-deps: $*" >&2; }

# --- Debian packages ----------------------------------------------------------------------
# emscripten and chromium among them; the native libraries' -dev packages name the versions.
tools/ensure-deps.sh >&2

# emcc runs parts of itself on node, with modules Debian keeps outside node's default path.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The source package and its version, as the installed binary package was built from them.
source_of() { dpkg-query -W -f='${source:Package}=${source:Version}' "$1"; }
sdl=$(source_of libsdl2-dev)
bullet=$(source_of libbullet-dev)
fmt=$(source_of libfmt-dev)
pcre2=$(source_of libpcre2-dev)
icu=$(source_of libicu-dev)
version_of() { dpkg-query -W -f='${Version}' "$1"; }
headers="glm-$(version_of libglm-dev),json-$(version_of nlohmann-json3-dev),stb-$(version_of libstb-dev),al-$(version_of libopenal-dev)"
# Readable versions, and a digest of everything that goes in, this script included.
digest=$( (echo "$(version_of emscripten) $sdl $bullet $fmt $pcre2 $icu $headers" && cat "$script") |
  sha256sum | cut -c1-12)
plain() { local v=${1#*=}; echo "${v%%[+~-]*}"; }
key=sdl2-$(plain "$sdl")_bullet-$(plain "$bullet")_fmt-$(plain "$fmt")_pcre2-$(plain "$pcre2")_icu-$(plain "$icu")_$digest
cache=${XDG_CACHE_HOME:-$HOME/.cache}/umbral-web
sysroot=$cache/$key

if [ -f "$sysroot/.complete" ]; then
  echo "$sysroot"
  exit 0
fi

# --- Sources --------------------------------------------------------------------------------
# apt-get source needs the source archive of the release the binary packages come from.
has_sources() { apt-cache showsrc "${sdl%%=*}" 2>/dev/null | grep -q '^Package:'; }
if ! has_sources; then
  if [ "$(id -u)" -ne 0 ]; then
    say "Debian's source archive is not enabled: add deb-src lines for this release, then"
    say "  sudo apt-get update"
    exit 1
  fi
  # The same archives and suites as the binary packages, for sources.
  list=/etc/apt/sources.list.d/umbral-sources.sources
  say "enabling Debian's source archive ($list)"
  found=0
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$list" ] || continue
    grep -q '^Types:.*\bdeb\b' "$f" || continue
    sed -e 's/^Types:.*/Types: deb-src/' "$f" >>"$list"
    echo >>"$list"
    found=1
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >/etc/apt/sources.list.d/umbral-sources.list
    [ -s /etc/apt/sources.list.d/umbral-sources.list ] && found=1
  fi
  [ "$found" = 1 ] || { say "no Debian archive is configured"; exit 1; }
  apt-get update -qq
  has_sources || { say "the source archive did not come up (apt-cache showsrc ${sdl%%=*})"; exit 1; }
fi

mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9  # another clone may be building the same sysroot
if [ -f "$sysroot/.complete" ]; then
  echo "$sysroot"
  exit 0
fi

started=$SECONDS
work=$(mktemp -d "$cache/build.XXXXXX")
trap 'rm -rf "$work"' EXIT
out=$work/sysroot
mkdir -p "$out/include" "$out/lib/pkgconfig" "$out/share/cmake"
say "building the sysroot in $sysroot"
# The version the binary package came from; where the mirror lacks that source (a security
# update's can be missing), the newest other version it has.
fetch_source() {
  local name=${1%%=*} v
  for v in "${1#*=}" $(apt-cache showsrc "$name" | sed -n 's/^Version: //p' | sort -ruV); do
    (cd "$work" && apt-get source -qq --only-source "$name=$v" >/dev/null 2>&1) && return 0
  done
  say "apt-get source $name failed"
  return 1
}
for p in "$sdl" "$bullet" "$fmt" "$pcre2" "$icu"; do fetch_source "$p"; done
jobs=${UMBRAL_JOBS:-$(nproc)}
flags=(-O2)
# Compiles each source file given on standard input into DIR, JOBS at a time.
compile() {
  local dir=$1 compiler=$2
  shift 2
  mkdir -p "$dir"
  xargs -P "$jobs" -I{} sh -c 'f={}; o='"$dir"'/$(echo "$f" | tr / _).o; exec "$0" "$@" -c "$f" -o "$o"' \
    "$compiler" "$@"
}

# SDL2: its own configuration for the browser (include/SDL_config_emscripten.h) and the sources
# of the drivers it names. SDL's CMake build would spend minutes probing the compiler.
src=$(echo "$work"/libsdl2-*/)
(
  cd "$src"
  for d in . atomic audio audio/disk audio/dummy audio/emscripten cpuinfo dynapi events file \
    filesystem/emscripten haptic haptic/dummy hidapi joystick joystick/emscripten \
    joystick/virtual libm loadso/dlopen locale locale/emscripten misc misc/emscripten power \
    power/emscripten render render/software render/opengles2 sensor sensor/dummy stdlib thread \
    thread/generic timer timer/unix video video/emscripten video/yuv2rgb; do
    ls src/$d/*.c
  done | compile "$work/sdl" emcc "${flags[@]}" -Iinclude -w
)
emar rcs "$out/lib/libSDL2.a" "$work"/sdl/*.o
mkdir -p "$out/include/SDL2"
cp "$src"/include/*.h "$out/include/SDL2/"
sdl_version=${sdl#*=}
cat >"$out/lib/pkgconfig/sdl2.pc" <<EOF
prefix=$sysroot
Name: sdl2
Description: SDL2 for the browser
Version: ${sdl_version%%+*}
Libs: -L\${prefix}/lib -lSDL2
Cflags: -I\${prefix}/include/SDL2
EOF

# Bullet: the three libraries the engine links (each from its one-file build) and the soft
# bodies that CMake's FindBullet asks for. Single precision, as Debian builds it.
src=$(echo "$work"/bullet-*/src)
(cd "$src" && printf '%s\n' btLinearMathAll.cpp btBulletCollisionAll.cpp btBulletDynamicsAll.cpp \
  BulletSoftBody/*.cpp | compile "$work/bullet" em++ "${flags[@]}" -I. -w)
emar rcs "$out/lib/libLinearMath.a" "$work"/bullet/btLinearMathAll.cpp.o
emar rcs "$out/lib/libBulletCollision.a" "$work"/bullet/btBulletCollisionAll.cpp.o
emar rcs "$out/lib/libBulletDynamics.a" "$work"/bullet/btBulletDynamicsAll.cpp.o
emar rcs "$out/lib/libBulletSoftBody.a" "$work"/bullet/BulletSoftBody_*.o
(cd "$src" && find LinearMath BulletCollision BulletDynamics BulletSoftBody -name '*.h' \
  -exec cp --parents {} "$out/include/" \; && cp btBulletCollisionCommon.h btBulletDynamicsCommon.h "$out/include/")
mkdir -p "$out/include/bullet"
mv "$out"/include/{LinearMath,BulletCollision,BulletDynamics,BulletSoftBody,btBullet*Common.h} "$out/include/bullet/"

# fmt: its two sources, with exceptions caught as the game catches them (its errors are
# exceptions), and a CMake package file naming the target the engine links.
src=$(echo "$work"/fmtlib-*/)
(cd "$src" && printf '%s\n' src/format.cc src/os.cc |
  compile "$work/fmt" em++ "${flags[@]}" -std=c++20 -fexceptions -Iinclude)
emar rcs "$out/lib/libfmt.a" "$work"/fmt/*.o
cp -r "$src/include/fmt" "$out/include/"
mkdir -p "$out/lib/cmake/fmt"
cat >"$out/lib/cmake/fmt/fmt-config.cmake" <<'EOF'
add_library(fmt::fmt STATIC IMPORTED)
set_target_properties(fmt::fmt PROPERTIES
  IMPORTED_LOCATION "${CMAKE_CURRENT_LIST_DIR}/../../libfmt.a"
  INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_CURRENT_LIST_DIR}/../../../include")
EOF

# PCRE2: the 16-bit library the text utilities match with, Unicode on, no JIT (none in wasm).
src=$(echo "$work"/pcre2-*/)
(
  cd "$src"
  cp src/config.h.generic src/config.h
  cp src/pcre2.h.generic src/pcre2.h
  cp src/pcre2_chartables.c.dist src/pcre2_chartables.c
  for f in auto_possess chartables compile config context convert dfa_match error extuni \
    find_bracket jit_compile maketables match match_data newline ord2utf pattern_info \
    script_run serialize string_utils study substitute substring tables ucd valid_utf xclass; do
    echo "src/pcre2_$f.c"
  done | compile "$work/pcre2" emcc "${flags[@]}" -DHAVE_CONFIG_H -DPCRE2_CODE_UNIT_WIDTH=16 \
    -DPCRE2_STATIC -DSUPPORT_UNICODE -Isrc -w
)
emar rcs "$out/lib/libpcre2-16.a" "$work"/pcre2/*.o
cp "$src/src/pcre2.h" "$out/include/"
cat >"$out/lib/pkgconfig/libpcre2-16.pc" <<PC
prefix=$sysroot
Name: libpcre2-16
Description: PCRE2, 16-bit code units
Version: $(plain "$pcre2")
Libs: -L\${prefix}/lib -lpcre2-16
Cflags: -DPCRE2_STATIC -I\${prefix}/include
PC

# ICU: its common library (strings, properties, case, locales, break iterators) over no built-in
# data. The data it reads is a small package of word-break rules in /icu among the game's
# files (below). The i18n library is not built: nothing of the game calls it.
src=$(echo "$work"/icu-*/source)
(cd "$src" && ls common/*.cpp | compile "$work/icu" em++ "${flags[@]}" -std=c++17 \
  -DU_COMMON_IMPLEMENTATION -DU_STATIC_IMPLEMENTATION -DU_ENABLE_DYLOAD=0 \
  '-DICU_DATA_DIR="/icu"' -Icommon -w)
em++ "${flags[@]}" -std=c++17 -DU_STATIC_IMPLEMENTATION -I"$src/common" -w \
  -c "$src/stubdata/stubdata.cpp" -o "$work/icu-stubdata.o"
emar rcs "$out/lib/libicuuc.a" "$work"/icu/*.o
emar rcs "$out/lib/libicudata.a" "$work/icu-stubdata.o"
mkdir -p "$out/include/unicode"
cp "$src"/common/unicode/*.h "$out/include/unicode/"
for name in icu-uc icu-i18n; do
  cat >"$out/lib/pkgconfig/$name.pc" <<PC
prefix=$sysroot
Name: $name
Description: ICU's common library (there is no i18n library here)
Version: $(plain "$icu")
Libs: -L\${prefix}/lib -licuuc -licudata
Cflags: -DU_STATIC_IMPLEMENTATION -I\${prefix}/include
PC
done
# The word boundaries of the root locale and English, cut from ICU's own data; without the
# dictionaries of the languages written without spaces (several MB), whose words then break
# by the rules alone.
data=$(echo "$src"/data/in/icudt*l.dat)
printf '%s\n' brkitr/root.res brkitr/word.brk brkitr/word_POSIX.brk brkitr/en.res \
  brkitr/en_US.res brkitr/en_US_POSIX.res >"$work/icu-items.txt"
mkdir -p "$work/icu-items" "$out/share/icu"
icupkg -x "$work/icu-items.txt" -d "$work/icu-items" "$data"
icupkg --ignore-deps -a "$work/icu-items.txt" -s "$work/icu-items" new \
  "$out/share/icu/$(basename "$data")" >/dev/null

# Header-only libraries, with their CMake package files, as Debian ships them.
cp -r /usr/include/glm /usr/include/nlohmann /usr/include/stb "$out/include/"
cp -r /usr/share/cmake/glm /usr/share/cmake/nlohmann_json "$out/share/cmake/"
# stb's code: the native build links Debian's libstb; here the same headers, compiled.
printf '#define STB_%s_IMPLEMENTATION\n#include <stb/stb_%s.h>\n' \
  IMAGE image IMAGE_WRITE image_write TRUETYPE truetype PERLIN perlin >"$work/stb.c"
emcc "${flags[@]}" -I"$out/include" -w -c "$work/stb.c" -o "$work/stb.o"
emar rcs "$out/lib/libstb.a" "$work/stb.o"
cat >"$out/lib/pkgconfig/stb.pc" <<EOF
prefix=$sysroot
Name: stb
Description: stb's image and font code
Version: 0
Libs: -L\${prefix}/lib -lstb
Cflags: -I\${prefix}/include/stb
EOF
# OpenAL: the browser's (emscripten's library) under OpenAL Soft's headers, whose extension
# header the audio system reads.
cp -r /usr/include/AL "$out/include/"
cat >"$out/lib/pkgconfig/openal.pc" <<EOF
prefix=$sysroot
Name: openal
Description: OpenAL in the browser
Version: 1
Libs: -lopenal
Cflags: -I\${prefix}/include
EOF
# GL ES 3.0 is the browser's WebGL 2, linked by emscripten itself.
printf 'Name: glesv2\nDescription: WebGL 2\nVersion: 3.0\nLibs:\nCflags:\n' >"$out/lib/pkgconfig/glesv2.pc"

touch "$out/.complete"
rm -rf "$sysroot"
mv "$out" "$sysroot"
say "sysroot built in $((SECONDS - started)) s"
echo "$sysroot"
