# Debian packages, by what needs them. Sourced by the other scripts.
# Building quillory-cli (scripts/demo needs no more):
QUILLORY_BUILD_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-serialport-dev libsqlite3-dev
    fonts-wine fonts-liberation2 fonts-dejavu-core
)
# The tests besides: GoogleTest, the independent HL7 and dBASE readers, socat for serial pairs,
# faketime for programs whose clocks differ.
QUILLORY_TEST_PACKAGES=(
    libgtest-dev python3 python3-hl7 python3-dbfread python3-dbf socat poppler-utils faketime
)
# The Debian package (scripts/package): its build, the manual pages and the checks.
QUILLORY_PACKAGE_PACKAGES=(dpkg-dev fakeroot help2man lintian desktop-file-utils systemd python3)
# The Windows build without Qt (scripts/test-windows, scripts/package-windows): MinGW-w64,
# GoogleTest's sources, Wine to run the tests and NSIS for the installer. SQLite's amalgamation
# comes from the npm registry, with the machine's npm.
QUILLORY_WINDOWS_PACKAGES=(
    cmake ninja-build g++-mingw-w64-x86-64-posix googletest wine64 nsis
)

# Installs those of the given packages that are missing. As root it names them in one line and
# installs them without apt's progress, which it shows only when the installation fails. As
# another user it prints the command to run.
quillory_install_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Install them with:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        return 1
    fi
    echo "Installing Debian packages: ${missing[*]}"
    local output
    output=$(mktemp)
    if ! quillory_apt update -qq >"$output" 2>&1 ||
        ! DEBIAN_FRONTEND=noninteractive quillory_apt install -y -qq "${missing[@]}" \
            >"$output" 2>&1; then
        cat "$output" >&2
        rm -f "$output"
        echo "Installing the packages failed; apt's output is above." >&2
        return 1
    fi
    rm -f "$output"
}

# apt-get ARGS, waiting up to ten minutes for another apt or dpkg (an unattended upgrade) to let
# go of its locks rather than failing at once. dpkg's lock is waited for by apt itself; the
# package lists' lock of "update" is not, so a refusal for a lock is tried again.
quillory_apt() {
    local deadline=$((SECONDS + 600)) output status
    while :; do
        status=0
        output=$(apt-get -o DPkg::Lock::Timeout=600 "$@" 2>&1) || status=$?
        if [ "$status" -eq 0 ] || [ "$SECONDS" -ge "$deadline" ] ||
            ! grep -q "Could not get lock" <<<"$output"; then
            printf '%s\n' "$output"
            return "$status"
        fi
        echo "waiting for another package manager to finish" >&2
        sleep 5
    done
}
