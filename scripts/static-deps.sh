#!/usr/bin/env bash
# Builds the libraries of the players and kits that go to listeners and disk
# makers as static libraries, from Debian 12's own sources (apt-get source;
# install-deps.sh adds the deb-src entry), and prints the prefix that holds
# them. Two targets:
#
#   windows  64-bit Windows with mingw-w64 (cmake/MingwToolchain.cmake)
#   linux    the portable Linux build: this machine's compiler against a
#            Debian 11 system root (scripts/portable-sysroot.sh), so that
#            nothing asks for a glibc newer than 2.31
#
# The prefix is cached outside the work tree under a key made of the target's
# toolchain, the compiler's version, the system root and the common build
# steps below; inside it each library is marked done under its version and its
# own recipe, so adding a library or changing one recipe builds only that one.
# A failed run keeps its finished libraries and continues from there.
#
#   bash scripts/static-deps.sh windows|linux   # builds if needed, prints the prefix
#   LARKSPIN_CACHE=DIR ...                      # cache root (default ~/.cache/larkspin)
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:-}"
cache_root="${LARKSPIN_CACHE:-$HOME/.cache/larkspin}"
jobs=2

# Source package versions, exactly as Debian 12 ships them. The order is the
# build order: a library comes after those it uses.
packages=(
  zlib=1:1.2.13.dfsg-1
  libpng1.6=1.6.39-2+deb12u5
  libwebp=1.2.4-0.2+deb12u1
  libogg=1.3.5-3
  flac=1.4.2+ds-2
  opus=1.3.1-3
  libvorbis=1.3.7-1
  mpg123=1.31.2-1+deb12u1
  lame=3.100-6
  libsndfile=1.2.0-1+deb12u1
  libsamplerate=0.2.2-3
  libopenmpt=0.6.9-1
  libebur128=1.2.6-1
)

case "$target" in
  windows)
    host=x86_64-w64-mingw32
    toolchain="$repo/cmake/MingwToolchain.cmake"
    toolchain_args=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
    compiler_id="$("$host-gcc-posix" --version | head -1)"
    sysroot=""
    ;;
  linux)
    host=x86_64-linux-gnu
    toolchain="$repo/cmake/PortableLinuxToolchain.cmake"
    sysroot="$(bash "$repo/scripts/portable-sysroot.sh")"
    toolchain_args=(-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DLARKSPIN_SYSROOT="$sysroot")
    compiler_id="$(gcc --version | head -1)"
    ;;
  *)
    echo "usage: static-deps.sh windows|linux" >&2
    exit 2
    ;;
esac

export PKG_CONFIG_PATH=""
if [ "$target" = windows ]; then
  export CC="$host-gcc-posix" CXX="$host-g++-posix" AR="$host-ar" RANLIB="$host-ranlib"
  export CFLAGS="-O2" CXXFLAGS="-O2"
  link_flags=""
else
  # The compiler's own search paths lead to this machine's libraries: the
  # root's come first, for the start files too (-B).
  libdirs="$sysroot/usr/lib/x86_64-linux-gnu:$sysroot/lib/x86_64-linux-gnu"
  export CC="gcc --sysroot=$sysroot" CXX="g++ --sysroot=$sysroot" AR=ar RANLIB=ranlib
  export CFLAGS="-O2 -fPIC" CXXFLAGS="-O2 -fPIC"
  link_flags="-B$sysroot/usr/lib/x86_64-linux-gnu/ -L$sysroot/usr/lib/x86_64-linux-gnu"
  link_flags+=" -L$sysroot/lib/x86_64-linux-gnu -Wl,-rpath-link=$libdirs"
fi

# Unpacks a source package by hand: its .dsc's SHA-256 sums checked, the
# upstream tarball, the debian/ tarball and Debian's quilt patches. (mpg123's
# signature file is missing from the archive, which makes dpkg-source refuse.)
fetch() {
  local name="${1%%=*}" version="${1#*=}"
  local dir="$work/src/$name"
  src="$dir/tree"
  [ -f "$dir/.unpacked" ] && return 0
  rm -rf "$dir" && mkdir -p "$dir/dl" || return 1
  (cd "$dir/dl" && apt-get source --download-only -qq "$name=$version" >/dev/null 2>&1) || true
  local dsc
  dsc="$(ls "$dir"/dl/*.dsc)" || return 1
  # Every file the .dsc lists is there with its sum (the signature aside).
  # Debian's own packaging alone may be missing from a partial mirror (here
  # libebur128's): the upstream source, checked, is built as it is then.
  local sums
  sums="$(awk '/^Checksums-Sha256:/{on=1;next} /^[^ ]/{on=0} on{print $1"  "$3}' "$dsc" | grep -v '\.asc$')"
  if ! ls "$dir"/dl/*.debian.tar.* >/dev/null 2>&1; then
    echo "static-deps: $name: Debian's packaging is not on the mirror; building the upstream source unpatched"
    sums="$(grep -v '\.debian\.tar\.' <<<"$sums")"
  fi
  (cd "$dir/dl" && sha256sum --quiet -c -) <<<"$sums" || return 1
  mkdir "$dir/tree" &&
    tar -xf "$(ls "$dir"/dl/*.orig.tar.* | grep -v '\.asc$')" -C "$dir/tree" --strip-components=1 || return 1
  if ls "$dir"/dl/*.debian.tar.* >/dev/null 2>&1; then
    tar -xf "$(ls "$dir"/dl/*.debian.tar.*)" -C "$dir/tree" || return 1
  fi
  local series="$dir/tree/debian/patches/series" patch level
  if [ -f "$series" ]; then
    while read -r patch level; do
      [ -n "$patch" ] || continue
      patch -s -d "$dir/tree" ${level:--p1} -i "debian/patches/$patch" || return 1
    done < <(sed -e 's/#.*//' "$series")
  fi
  touch "$dir/.unpacked"
}

# cmake_build NAME [CMAKE_ARGS...]; $targets, when set, limits the build.
cmake_build() {
  local name="$1"; shift
  local build="$work/build/$name"
  rm -rf "$build"
  cmake -S "$src" -B "$build" -G Ninja "${toolchain_args[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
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
  rm -rf "$build" && mkdir -p "$build"
  (cd "$build" && "$src/configure" --host="$host" --prefix="$prefix" --libdir="$prefix/lib" \
     --disable-shared --enable-static "$@" &&
   make -j "$jobs" ${make_vars:-} ${build_target:-} &&
   make ${make_vars:-} ${install_targets:-install})
}

# zlib is fifteen C files: compiled as they are, without its configure
# script (its own, not autotools', and without the Windows makefile that
# Debian's source leaves out).
build_zlib() {
  local build="$work/build/zlib" version
  version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$src/zlib.h")
  rm -rf "$build" && mkdir -p "$build" &&
  (cd "$build" && for file in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
                              inflate inftrees trees uncompr zutil; do
     $CC $CFLAGS -D_LARGEFILE64_SOURCE=1 -c "$src/$file.c" -o "$file.o" || exit 1
   done && $AR rcs libz.a ./*.o) &&
  install -d "$prefix/lib/pkgconfig" "$prefix/include" &&
  install -m 644 "$build/libz.a" "$prefix/lib/" &&
  install -m 644 "$src/zlib.h" "$src/zconf.h" "$prefix/include/" &&
  printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\nName: zlib\nDescription: zlib compression library\nVersion: %s\nLibs: -L${libdir} -lz\nCflags: -I${includedir}\n' \
    "$prefix" "$version" >"$prefix/lib/pkgconfig/zlib.pc"
}
build_libpng1.6() {
  autotools_build libpng1.6 --disable-tests --disable-tools --without-binconfigs \
    CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib $link_flags"
}
build_libwebp() {
  autotools_build libwebp --enable-libwebpmux --disable-libwebpdemux --disable-libwebpdecoder \
    --disable-libwebpextras --disable-png --disable-jpeg --disable-tiff --disable-gif --disable-wic \
    --disable-gl --disable-sdl --disable-neon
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
  local windows_only=()
  [ "$target" = windows ] && windows_only=(-DENABLE_SNDFILE_WINDOWS_PROTOTYPES=ON)
  CFLAGS="$CFLAGS -DFLAC__NO_DLL" cmake_build libsndfile \
    -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_REGTEST=OFF -DENABLE_CPACK=OFF \
    -DINSTALL_MANPAGES=OFF -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=ON "${windows_only[@]}" \
    -DCMAKE_C_FLAGS="-DFLAC__NO_DLL"
}
build_libsamplerate() { cmake_build libsamplerate -DLIBSAMPLERATE_EXAMPLES=OFF; }
build_libopenmpt() {
  autotools_build libopenmpt --disable-openmpt123 --disable-examples --disable-tests \
    --disable-doxygen-doc --without-zlib --with-mpg123 --with-ogg --with-vorbis \
    --with-vorbisfile --without-portaudio --without-portaudiocpp --without-pulseaudio \
    --without-sndfile --without-flac
}
build_libebur128() {
  cmake_build libebur128 -DBUILD_STATIC_LIBS=ON -DENABLE_INTERNAL_QUEUE_H=ON
}

# The prefix's key: what every library's build depends on (how a source is
# fetched does not change what is built from it).
# The Linux libraries name their sources as deps/PACKAGE/... rather than by
# this machine's cache folder (assert and error messages carry __FILE__), so
# that a release built elsewhere holds the same bytes. (The Windows prefix
# predates this; mapping its paths too means building it anew.)
map_paths=no
[ "$target" = linux ] && map_paths=yes
key="$({ echo "$target $compiler_id $sysroot"; cat "$toolchain"; declare -f cmake_build autotools_build;
         echo "$CFLAGS $link_flags"; [ "$map_paths" = no ] || echo "source paths mapped"; } | sha256sum | cut -c1-16)"
prefix="$cache_root/static-deps/$target-$key"
work="$cache_root/static-deps/work-$target-$key"
if [ "$map_paths" = yes ]; then
  path_maps="-ffile-prefix-map=$work/src=deps -ffile-prefix-map=$work/build=deps-build"
  CFLAGS+=" $path_maps" CXXFLAGS+=" $path_maps"
fi
mkdir -p "$prefix/.done"
exec 9>"$prefix.lock"
flock -w 3600 9 || { echo "static-deps: another run has held $prefix.lock for an hour" >&2; exit 1; }

export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
export CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib $link_flags"

log="$cache_root/static-deps/$target.log"
start=$SECONDS
for entry in "${packages[@]}"; do
  name="${entry%%=*}"
  stamp="$prefix/.done/$name-$({ echo "$entry"; declare -f "build_$name"; } | sha256sum | cut -c1-16)"
  [ -f "$stamp" ] && continue
  [ "$start" = "$SECONDS" ] && echo "static-deps: building for $target into $prefix (log: $log)" >&2
  echo "static-deps: $target $entry ($((SECONDS - start)) s)" >&2
  fetch "$entry" >>"$log" 2>&1 || { echo "static-deps: fetching $entry failed, see $log" >&2; exit 1; }
  echo "== $entry from $src" >>"$log"
  # In a shell of its own with errexit on: a step that fails stops the build
  # (in a function called from a || list, errexit would be off).
  set +e
  (set -e; "build_$name") >>"$log" 2>&1
  status=$?
  set -e
  [ "$status" = 0 ] || { echo "static-deps: building $entry failed, see $log" >&2; exit 1; }
  rm -f "$prefix"/.done/"$name"-*
  touch "$stamp"
  # Keep only what the programs link: headers, static libraries, pkg-config files.
  rm -rf "$prefix/bin" "$prefix/share" "${work:?}/build/$name" "$work/src/$name"
  find "$prefix/lib" -name '*.la' -delete
done
rm -rf "$work"
[ "$start" = "$SECONDS" ] || echo "static-deps: $target done in $((SECONDS - start)) s" >&2
echo "$prefix"
