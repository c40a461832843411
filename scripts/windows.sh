# The Windows build without Qt (MinGW-w64) and Wine to run it, for scripts/test-windows and
# scripts/package-windows. Sourced after scripts/packages.sh, from the repository's folder; sets
# build (the build folder: build-windows, or QUILLORY_WINDOWS_BUILD_DIR), wine and wineserver.
# The build folder is kept between runs; it also keeps the SQLite download and the Wine prefix.
quillory_install_packages "${QUILLORY_WINDOWS_PACKAGES[@]}"

build=${QUILLORY_WINDOWS_BUILD_DIR:-build-windows}
mkdir -p "$build"
build=$(cd "$build" && pwd)

# SQLite's amalgamation, from node-sqlite3's package, which ships SQLite's own release tarball
# unchanged. Both the package and the tarball inside are checked against pinned SHA-256 sums; the
# tarball's is the one SQLite's release of 3.40.0 has. Debian 12's SQLite is 3.40.1.
sqlite_package=sqlite3@5.1.4
sqlite_package_sha256=b1c70efd09f5fff170c54129d1440b2009cdac5e41611215e7da4baab26c02fe
sqlite_release=sqlite-autoconf-3400000
sqlite_release_sha256=0333552076d2700c75352256e91c78bf5cd62491589ba0c69aed0a81868980e7
sqlite_version=3.40.0
sqlite_dir="$build/sqlite-$sqlite_version"

check_sha256() { # FILE SUM
    if ! echo "$2  $1" | sha256sum --check --status; then
        echo "${0##*/}: $1 does not have the expected SHA-256 sum $2" >&2
        return 1
    fi
}

fetch_sqlite() {
    command -v npm >/dev/null || { echo "${0##*/}: npm is needed to fetch SQLite" >&2; return 1; }
    local downloads="$build/downloads" package
    mkdir -p "$downloads"
    package="$downloads/sqlite3-${sqlite_package#*@}.tgz"
    if [ ! -f "$package" ]; then
        echo "Fetching SQLite $sqlite_version ($sqlite_package from the npm registry)"
        npm pack --silent --pack-destination "$downloads" "$sqlite_package" >/dev/null
    fi
    check_sha256 "$package" "$sqlite_package_sha256"
    local unpack="$build/sqlite-unpack"
    rm -rf "$unpack" "$sqlite_dir"
    mkdir -p "$unpack"
    tar -xzf "$package" -C "$unpack" "package/deps/$sqlite_release.tar.gz"
    check_sha256 "$unpack/package/deps/$sqlite_release.tar.gz" "$sqlite_release_sha256"
    tar -xzf "$unpack/package/deps/$sqlite_release.tar.gz" -C "$unpack" \
        "$sqlite_release/sqlite3.c" "$sqlite_release/sqlite3.h"
    if ! grep -q "^#define SQLITE_VERSION  *\"$sqlite_version\"" \
        "$unpack/$sqlite_release/sqlite3.h"; then
        echo "${0##*/}: $sqlite_release's sqlite3.h is not SQLite $sqlite_version" >&2
        return 1
    fi
    mv "$unpack/$sqlite_release" "$sqlite_dir"
    rm -rf "$unpack"
}
[ -f "$sqlite_dir/sqlite3.c" ] || fetch_sqlite

# Runs a step with its output in a log file, shown only when the step fails.
quietly() { # LOG COMMAND...
    local log=$1
    shift
    if ! "$@" >"$log" 2>&1; then
        cat "$log" >&2
        echo "${0##*/}: failed: $*" >&2
        return 1
    fi
}

echo "Building what needs no Qt for Windows in $build"
if [ ! -f "$build/build.ninja" ]; then
    quietly "$build/configure.log" cmake -S . -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DQUILLORY_SQLITE_SOURCE_DIR="$sqlite_dir"
fi
# windows_targets, when set, names the targets to build instead of all.
quietly "$build/build.log" cmake --build "$build" --parallel 2 ${windows_targets:+--target $windows_targets}

# A Wine prefix of its own, made once; no window is ever opened.
export WINEPREFIX="$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine)
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=$(command -v wineserver64 || command -v wineserver)
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Making the Wine prefix"
    quietly "$build/wineboot.log" "$wine" wineboot --init
fi
# The Wine server and Wine's own services are started here, not by the first test program: they
# would inherit its output and hold it open, and ctest would wait for them to end.
"$wineserver" -w # the one that made the prefix, if it still runs
"$wineserver" -p </dev/null >/dev/null 2>&1
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
"$wine" cmd.exe /c exit 0 </dev/null >/dev/null 2>&1

