#!/bin/sh
# The libraries varnhost.exe needs that Debian ships for Linux only, built with mingw-w64 from Debian's source
# packages at the versions installed for the Linux build, as static libraries in one prefix with their
# pkg-config and CMake files (cmake/WindowsDeps.cmake points the Windows build at it), so that varnhost's
# find_package and pkg_check_modules calls find them as they find the Linux ones. Header-only libraries are
# linked in from their Debian packages. Each library is built once per version: a stamp file says it is done.
# Usage: windows-deps.sh DEPS_DIR JOBS
set -eu

deps=$(realpath -m "$1")
jobs=$2
cmake_dir=$(cd "$(dirname "$0")" && pwd)
triple=x86_64-w64-mingw32
prefix=$deps/prefix
mkdir -p "$deps/src" "$deps/stamps" "$prefix/lib/pkgconfig" "$prefix/include" "$prefix/share/cmake"

say() { echo "windows-deps: $*"; }

# FIELD of an installed Debian package: the Linux build's -dev packages name the sources and versions built here.
installed() {
  dpkg-query -W -f="\${$2}" "$1" 2>/dev/null || { say "$1 is not installed (make deps installs it)" >&2; exit 1; }
}

upstream_of() { echo "$1" | sed -e 's/^[0-9]*://' -e 's/-[^-]*$//'; }

# fetch SOURCE VERSION: unpacks the Debian source package of VERSION into $deps/src/SOURCE-VERSION and sets src.
# When the archive no longer has VERSION's source (a security update replaced it), the newest source of the same
# upstream version that it serves is taken. When only the upstream tarball can be fetched (apt checks its hash
# against the package's .dsc), that is built, and said.
fetch() {
  package=$1
  version=$2
  src=$deps/src/$package-$version
  [ -d "$src" ] && return 0
  upstream=$(upstream_of "$version")
  candidates=$( (echo "$version"
    apt-cache showsrc "$package" | sed -n 's/^Version: //p' | while read -r v; do
      [ "$(upstream_of "$v")" = "$upstream" ] && echo "$v"
    done | sort -rV) | awk '!seen[$0]++')
  work=$deps/src/.fetch-$package
  for candidate in $candidates; do
    rm -rf "$work" && mkdir -p "$work"
    if (cd "$work" && apt-get source -qq --download-only "$package=$candidate" >"$work.log" 2>&1 &&
        dpkg-source -x ./*.dsc unpacked >>"$work.log" 2>&1); then
      [ "$candidate" = "$version" ] || say "$package: the archive has no source of $version; building $candidate"
      mv "$work/unpacked" "$src" && rm -rf "$work" "$work.log"
      return 0
    fi
  done
  tarball=$(find "$work" -maxdepth 1 -name "${package}_$upstream.orig.tar.*" 2>/dev/null | head -n 1)
  if [ -n "$tarball" ]; then
    say "$package: the archive does not serve all of $package $version's source; building its upstream tarball"
    mkdir -p "$work/unpacked" && tar -xf "$tarball" -C "$work/unpacked" --strip-components=1
    mv "$work/unpacked" "$src" && rm -rf "$work" "$work.log"
    return 0
  fi
  say "cannot fetch the source of $package $version (a deb-src entry is needed: make deps adds one)" >&2
  cat "$work.log" >&2
  exit 1
}

# build NAME DEVPKG: fetches the source package of the installed DEVPKG and runs build_NAME in a fresh build
# folder, unless that version is built already.
build() {
  name=$1
  version=$(installed "$2" source:Version)
  stamp=$deps/stamps/$name-$version
  [ -f "$stamp" ] && return 0
  started=$(date +%s)
  fetch "$(installed "$2" source:Package)" "$version"
  out=$deps/build/$name
  rm -rf "$out" && mkdir -p "$out"
  log=$deps/build/$name.log
  # Run as a plain command, so that the first step that fails ends the build (in a condition, set -e would
  # not hold within it); the end of the log is shown then.
  trap 'say "$name failed; the end of $log:" >&2; tail -n 40 "$log" >&2' EXIT
  (
    cd "$out"
    "build_$name"
  ) >"$log" 2>&1
  trap - EXIT
  rm -rf "$out"
  touch "$stamp"
  say "$name $version built in $(($(date +%s) - started)) s"
}

cmake_static() {
  cmake -S "$src" -B . -G Ninja -DCMAKE_TOOLCHAIN_FILE="$cmake_dir/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
    -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build . -j "$jobs"
  cmake --install .
}

build_ebur128() { cmake_static -DENABLE_TESTS=OFF; }
build_pugixml() { cmake_static -DPUGIXML_BUILD_TESTS=OFF; }

# zlib is Debian's own mingw package (libz-mingw-w64-dev); its static archive, not its import library.
build_png() {
  cmake_static -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_FILES=OFF \
    -DZLIB_LIBRARY="/usr/$triple/lib/libz.a" -DZLIB_INCLUDE_DIR="/usr/$triple/include"
}

# configure OPTIONS...: an autotools build for mingw-w64 over the prefix's libraries and mingw's own.
configure_static() {
  "$src/configure" --host="$triple" --prefix="$prefix" --enable-static --disable-shared \
    CC="$triple-gcc-posix" PKG_CONFIG=pkg-config "$@"
}

# The library and its pkg-config files only: no tests, tools or documents, no backend but images, PNG, SVG and
# Win32 (whose fonts replace fontconfig's). Debian's patches touch configure.ac and Makefile.am (for what is
# not built here), so the generated files are made newer than them: autotools are not needed.
build_cairo() {
  find "$src" \( -name Makefile.in -o -name configure -o -name aclocal.m4 -o -name config.h.in \) -exec touch {} +
  configure_static --disable-dependency-tracking --disable-gtk-doc --disable-valgrind \
    --enable-png --enable-svg --enable-win32 --enable-win32-font \
    --disable-xlib --disable-xlib-xrender --disable-xcb --disable-xlib-xcb --disable-xcb-shm --disable-qt \
    --disable-quartz --disable-gl --disable-glesv2 --disable-glesv3 --disable-cogl --disable-directfb --disable-vg \
    --disable-egl --disable-glx --disable-wgl --disable-script --disable-ft --disable-fc --disable-ps --disable-pdf \
    --disable-test-surfaces --disable-tee --disable-xml --disable-gobject --disable-trace --disable-interpreter \
    --disable-symbol-lookup CPPFLAGS=-DCAIRO_WIN32_STATIC_BUILD
  make -C src -j "$jobs" install
  # cairo 1.16 leaves the Win32 backend's system libraries out of its pkg-config file, and the checks of the
  # string calls it fortifies (_FORTIFY_SOURCE), which mingw keeps in libssp.
  sed -i 's/^Libs.private:.*/& -lgdi32 -lmsimg32 -lssp/' "$prefix/lib/pkgconfig/cairo.pc"
}

build_pixman() {
  configure_static --disable-openmp --disable-gtk --disable-libpng
  make -C pixman -j "$jobs" install
  make install-pkgconfigDATA
}

# Header-only libraries: their Debian headers and CMake package files, through links, so that the cross
# compiler's search path never holds /usr/include.
link_headers() {
  for dir in CLI nlohmann; do ln -sfn "/usr/include/$dir" "$prefix/include/$dir"; done
  for dir in CLI11 nlohmann_json; do ln -sfn "/usr/share/cmake/$dir" "$prefix/share/cmake/$dir"; done
}

# Libraries that need none of the others build side by side (their configure scripts run on one core).
together() {
  pids=
  for job in "$@"; do
    $job &
    pids="$pids $!"
  done
  failed=0
  for pid in $pids; do wait "$pid" || failed=1; done
  [ "$failed" = 0 ] || exit 1
}

export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:/usr/$triple/lib/pkgconfig" PKG_CONFIG_PATH=
together "build pugixml libpugixml-dev" "build ebur128 libebur128-dev" "build png libpng-dev" \
  "build pixman libpixman-1-dev"
build cairo libcairo2-dev
link_headers

# What the prefix holds, and since when: a change makes the Windows build ask pkg-config afresh.
for stamp in "$deps"/stamps/*; do echo "$(basename "$stamp") $(stat -c %Y "$stamp")"; done >"$prefix/built.new"
if cmp -s "$prefix/built.new" "$prefix/built"; then rm "$prefix/built.new"; else mv "$prefix/built.new" "$prefix/built"; fi
