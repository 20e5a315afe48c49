#!/usr/bin/env bash
# Cross-builds the player's libraries for 64-bit Windows as static libraries
# from Debian's own sources (apt-get source; install-deps.sh adds the deb-src
# entry), and prints the prefix that holds them.
#
# The result is cached outside the work tree under a key made of this script,
# the toolchain file and the compiler's version, which pin every version and
# flag: a later run with
# the same key prints the cached prefix at once. A failed run leaves its
# partial work beside the cache and continues from the last finished library.
#
#   bash scripts/windows-deps.sh            # builds if needed, prints the prefix
#   LARKSPIN_WINDOWS_DEPS_CACHE=DIR ...     # cache root (default ~/.cache/larkspin)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
toolchain="$repo/cmake/MingwToolchain.cmake"

# Source package versions, exactly as Debian 12 ships them.
packages=(
  libogg=1.3.5-3
  flac=1.4.2+ds-2
  opus=1.3.1-3
  libvorbis=1.3.7-1
  mpg123=1.31.2-1+deb12u1
  lame=3.100-6
  libsndfile=1.2.0-1+deb12u1
  libsamplerate=0.2.2-3
  kissfft=131.1.0-4.1~deb12u1
  libopenmpt=0.6.9-1
)

host=x86_64-w64-mingw32
jobs=2
key="$({ cat "$0" "$toolchain"; "$host-gcc-posix" --version; } | sha256sum | cut -c1-16)"
cache_root="${LARKSPIN_WINDOWS_DEPS_CACHE:-$HOME/.cache/larkspin}/windows-deps"
final="$cache_root/$key"
if [ -f "$final/.complete" ]; then
  echo "$final"
  exit 0
fi

# The libraries are installed straight into their final place (pkg-config
# files name it); the marker file says the set is complete.
work="$cache_root/work-$key"
prefix="$final"
mkdir -p "$work/src" "$work/build" "$prefix"
log="$work/build.log"
echo "windows-deps: building into $work (log: $log)" >&2

export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
export PKG_CONFIG_PATH=""
export CC="$host-gcc-posix" CXX="$host-g++-posix" AR="$host-ar" RANLIB="$host-ranlib"
export CFLAGS="-O2" CXXFLAGS="-O2" CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib"

# Unpacks a source package by hand: its .dsc's SHA-256 sums checked, the
# upstream tarball, the debian/ tarball and Debian's quilt patches. (mpg123's
# signature file is missing from the archive, which makes dpkg-source refuse.)
fetch() {
  local name="${1%%=*}" version="${1#*=}"
  local dir="$work/src/$name"
  [ -f "$dir/.unpacked" ] && return 0
  rm -rf "$dir" && mkdir -p "$dir/dl"
  (cd "$dir/dl" && apt-get source --download-only -qq "$name=$version" >/dev/null 2>&1) || true
  local dsc
  dsc="$(ls "$dir"/dl/*.dsc)"
  awk '/^Checksums-Sha256:/{on=1;next} /^[^ ]/{on=0} on{print $1"  "$3}' "$dsc" \
    | grep -v '\.asc$' | (cd "$dir/dl" && sha256sum --quiet -c -)
  mkdir "$dir/tree"
  tar -xf "$(ls "$dir"/dl/*.orig.tar.*  | grep -v '\.asc$')" -C "$dir/tree" --strip-components=1
  tar -xf "$(ls "$dir"/dl/*.debian.tar.*)" -C "$dir/tree"
  local series="$dir/tree/debian/patches/series"
  if [ -f "$series" ]; then
    sed -e 's/#.*//' "$series" | while read -r patch level; do
      [ -n "$patch" ] || continue
      patch -s -d "$dir/tree" ${level:--p1} -i "debian/patches/$patch"
    done
  fi
  touch "$dir/.unpacked"
}

src_of() { echo "$work/src/$1/tree"; }

# cmake_build NAME [CMAKE_ARGS...]; $targets, when set, limits the build.
cmake_build() {
  local name="$1"; shift
  local build="$work/build/$name"
  cmake -S "$(src_of "$name")" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_INSTALL_INCLUDEDIR=include \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "$@"
  cmake --build "$build" -j "$jobs" ${targets:+--target $targets}
  cmake --install "$build"
}

# autotools_build NAME [CONFIGURE_ARGS...]; when set, $make_vars go to both
# make calls, $build_target limits the build and $install_targets replaces
# "install".
autotools_build() {
  local name="$1"; shift
  local build="$work/build/$name"
  mkdir -p "$build"
  (cd "$build" && "$(src_of "$name")/configure" --host="$host" --prefix="$prefix" \
     --disable-shared --enable-static "$@" &&
   make -j "$jobs" ${make_vars:-} ${build_target:-} &&
   make ${make_vars:-} ${install_targets:-install})
}

build_libogg() { cmake_build libogg -DINSTALL_DOCS=OFF; }
build_flac() {
  targets=FLAC cmake_build flac -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF \
    -DBUILD_CXXLIBS=OFF -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON \
    -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF
}
# opus 1.3.1's CMake files are incomplete; its configure works. Fortify would
# pull in __memcpy_chk, which the static C runtime lacks.
build_opus() {
  CPPFLAGS="$CPPFLAGS -D_FORTIFY_SOURCE=0" autotools_build opus \
    --disable-doc --disable-extra-programs
}
build_libvorbis() { autotools_build libvorbis --disable-docs --disable-examples --disable-oggtest; }
# Only libmpg123: its player, libout123 and libsyn123 would double the time.
build_mpg123() {
  make_vars="lib_LTLIBRARIES=src/libmpg123/libmpg123.la bin_PROGRAMS= pkgconfig_DATA=libmpg123.pc
             nodist_include_HEADERS=src/libmpg123/mpg123.h" \
  build_target=src/libmpg123/libmpg123.la \
  install_targets="install-libLTLIBRARIES install-includeHEADERS install-nodist_includeHEADERS
                   install-pkgconfigDATA" \
  autotools_build mpg123 --with-audio=dummy --enable-modules=no --disable-network \
    --with-cpu=x86-64
}
build_lame() { autotools_build lame --disable-frontend --disable-gtktest --disable-decoder; }
build_libsndfile() {
  CFLAGS="$CFLAGS -DFLAC__NO_DLL" cmake_build libsndfile \
    -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_REGTEST=OFF -DENABLE_CPACK=OFF \
    -DINSTALL_MANPAGES=OFF -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=ON \
    -DENABLE_SNDFILE_WINDOWS_PROTOTYPES=ON -DCMAKE_C_FLAGS="-DFLAC__NO_DLL"
}
build_libsamplerate() { cmake_build libsamplerate -DLIBSAMPLERATE_EXAMPLES=OFF; }
build_kissfft() {
  cmake_build kissfft -DKISSFFT_STATIC=ON -DKISSFFT_TEST=OFF -DKISSFFT_TOOLS=OFF \
    -DKISSFFT_DATATYPE=float -DKISSFFT_PKGCONFIG=ON -DKISSFFT_OPENMP=OFF
}
build_libopenmpt() {
  autotools_build libopenmpt --disable-openmpt123 --disable-examples --disable-tests \
    --disable-doxygen-doc --without-zlib --with-mpg123 --with-ogg --with-vorbis \
    --with-vorbisfile --without-portaudio --without-portaudiocpp --without-pulseaudio \
    --without-sndfile --without-flac
}

start=$SECONDS
for entry in "${packages[@]}"; do
  name="${entry%%=*}"
  [ -f "$work/build/$name.done" ] && continue
  echo "windows-deps: $entry ($((SECONDS - start)) s)" >&2
  fetch "$entry" >>"$log" 2>&1 || { echo "windows-deps: fetching $entry failed, see $log" >&2; exit 1; }
  "build_$name" >>"$log" 2>&1 || { echo "windows-deps: building $entry failed, see $log" >&2; exit 1; }
  touch "$work/build/$name.done"
done

# Keep only what the player links: headers, static libraries, pkg-config files.
rm -rf "$prefix/bin" "$prefix/share"
find "$prefix/lib" -name '*.la' -delete
touch "$final/.complete"
rm -rf "$work"
echo "windows-deps: done in $((SECONDS - start)) s" >&2
echo "$final"
