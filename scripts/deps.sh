# Sourced by the scripts: the Debian packages each purpose needs, and their
# installation when any is missing. Idempotent; runs `apt-get update` at most
# once per call.

# Building and running the window and nds alone (./scripts/run, the preset
# run): the configure of that tree asks for nothing more.
NDS_RUN_PACKAGES=(
    cmake g++ make pkg-config
    libcli11-dev nlohmann-json3-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libxcb1-dev       # the window asks the window manager for its frame
    fonts-liberation2 # the window's font, loaded at run time
    librsvg2-bin      # rsvg-convert renders the icons
)

# Building the calculator, its install and its .deb on top. The optional
# front ends are built where their own packages are (see the test set).
NDS_BUILD_PACKAGES=(
    "${NDS_RUN_PACKAGES[@]}"
    dpkg-dev file # dpkg-shlibdeps and the file type scan of cpack
)

# The tests and benchmarks on top: GoogleTest, Google Benchmark and ICU (the
# benchmarks' peer), the window under a private X server (xdotool drives it,
# xclip and xprop from x11-utils read it back, ImageMagick's import and
# compare take and compare screenshots, xrdb sets the font DPI), under the
# window managers openbox and xfwm4, and through AT-SPI (a D-Bus session,
# the accessibility bus and an AT-SPI client in Debian's Python); Qt's
# Russian texts; the checks of the desktop entry, the AppStream data and the
# manual pages; the locale sources from which the tests compile ru_RU; and
# abidiff, which holds the shared library's interface to its first release.
# lintian is not here: being slow, it is run by hand on the built packages.
NDS_TEST_PACKAGES=(
    libgtest-dev libgmock-dev libbenchmark-dev libicu-dev
    xvfb xdotool xclip x11-utils x11-xserver-utils imagemagick
    openbox xfwm4 wmctrl                           # the window managers
    dbus at-spi2-core python3-gi gir1.2-atspi-2.0 # AT-SPI
    qt6-translations-l10n
    desktop-file-utils appstream man-db locales
    python3-dev pybind11-dev python3-pytest # the Python module and its tests
    python3-numpy mypy                      # NumPy's bools, the stub's checks
    python3-num2words                       # the Python benchmark's peer
    postgresql-15 postgresql-server-dev-15  # the SQL extension and its server
    libmpfr-dev # the second oracle of the extended reading
    abigail-tools # abidiff: libnds.so.2's interface against its first release
)

# The fuzzers: clang with libFuzzer and the sanitizer run-times, on the
# library and nds only (no window, no tests).
NDS_FUZZ_PACKAGES=(
    cmake make g++ libcli11-dev nlohmann-json3-dev
    clang-14 libclang-rt-14-dev
)

# The cross build for 64-bit ARM (preset aarch64) and its tests under
# qemu-user: GoogleTest is compiled for the target from libgtest-dev's
# sources; CLI11 and nlohmann-json are headers for every architecture; the
# comparison with the host's nds is a Python script.
NDS_AARCH64_PACKAGES=(
    cmake make gcc-aarch64-linux-gnu g++-aarch64-linux-gnu qemu-user
    libgtest-dev libcli11-dev nlohmann-json3-dev python3
)

# The cross build for 64-bit Windows (preset windows) with Debian's mingw-w64
# (the posix thread model, which std::thread and std::mutex need) and its
# tests under wine, which runs nds.exe without a display. GoogleTest is
# compiled for the target from libgtest-dev's sources, as for aarch64.
NDS_WINDOWS_PACKAGES=(
    cmake make g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64
    libgtest-dev libcli11-dev nlohmann-json3-dev python3
)

# The LibreOffice Calc add-in nds.oxt and its tests in a real, headless
# Calc: the SDK (idl files, unoidl-write, cppumaker, the UNO headers and
# libraries) and Calc without a window toolkit, which is all that a
# conversion to csv needs. libreoffice-calc-nogui replaces libreoffice-calc.
# The test and the benchmark talk to the office through python3-uno; the
# test reads the Russian Function Wizard and error values from an office with
# the Russian interface of libreoffice-l10n-ru.
NDS_CALC_PACKAGES=(
    libreoffice-dev libreoffice-calc-nogui python3 python3-uno libreoffice-l10n-ru
)

# The WebAssembly build (preset wasm) with Debian's emscripten, and its tests:
# the npm package under Node, whose own packages npm ci installs from the
# lock file (nds_install_node_packages), and the page in Debian's Chromium,
# which playwright-core drives; its Cyrillic is drawn with the build set's
# Liberation fonts. Node and npm are the machine's (see nds_require_node).
NDS_WASM_PACKAGES=(
    cmake make emscripten chromium fonts-liberation2 python3
)

# The static analysis (which reads the compile database of a full build).
NDS_LINT_PACKAGES=(
    clang-tidy cppcheck clang-format
)

# For a script's arguments: with -h or --help as the only argument, prints
# "usage: USAGE" and exits 0; otherwise does nothing. nds_usage_error prints
# the same line on standard error and exits 2, for an argument the script
# does not know.
nds_usage_help() {
    local usage=$1
    shift
    if [ $# -eq 1 ] && { [ "$1" = -h ] || [ "$1" = --help ]; }; then
        echo "usage: $usage"
        exit 0
    fi
}
nds_usage_error() {
    echo "usage: $*" >&2
    exit 2
}

nds_missing_packages() {
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q '^install ok installed$'; then
            printf '%s\n' "$pkg"
        fi
    done
}

# Installs what is missing of the named sets: run, build, test, calc, fuzz,
# lint, aarch64, windows, wasm.
nds_install_packages() {
    local set wanted=() missing
    for set in "$@"; do
        case "$set" in
            run) wanted+=("${NDS_RUN_PACKAGES[@]}") ;;
            build) wanted+=("${NDS_BUILD_PACKAGES[@]}") ;;
            test) wanted+=("${NDS_TEST_PACKAGES[@]}") ;;
            calc) wanted+=("${NDS_CALC_PACKAGES[@]}") ;;
            fuzz) wanted+=("${NDS_FUZZ_PACKAGES[@]}") ;;
            lint) wanted+=("${NDS_LINT_PACKAGES[@]}") ;;
            aarch64) wanted+=("${NDS_AARCH64_PACKAGES[@]}") ;;
            windows) wanted+=("${NDS_WINDOWS_PACKAGES[@]}") ;;
            wasm) wanted+=("${NDS_WASM_PACKAGES[@]}") ;;
            *)
                echo "nds_install_packages: unknown package set '$set'" >&2
                return 1
                ;;
        esac
    done
    mapfile -t missing < <(nds_missing_packages "${wanted[@]}" | sort -u)
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
            sudo=(sudo)
        else
            echo "These Debian packages are missing: ${missing[*]}" >&2
            echo "Install them as root with:" >&2
            echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
            return 1
        fi
    fi
    echo "Installing ${missing[*]}" >&2
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}

# Node.js 18 or later with npm, which the WebAssembly build and its tests run
# on. Debian 12's own nodejs is 18, but a machine often has a newer one from
# elsewhere, which must not be replaced: so it is asked for, not installed.
nds_require_node() {
    local major
    if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
        echo "Node.js 18 or later with npm is needed: apt-get install -y nodejs npm" >&2
        return 1
    fi
    major=$(node -p 'process.versions.node.split(".")[0]')
    if [ "$major" -lt 18 ]; then
        echo "Node.js 18 or later is needed, not $(node --version)" >&2
        return 1
    fi
}

# Installs the Node packages of wasm/package-lock.json, exactly, into the
# configured build folder FOLDER (where CMake copied the manifest and lock).
nds_install_node_packages() {
    local folder=$1
    (cd "$folder" && npm ci --no-audit --no-fund --loglevel=error)
}

# Configures and builds one preset; extra arguments go to the configure step.
nds_build() {
    local preset=$1
    shift
    cmake --preset "$preset" "$@" >/dev/null
    cmake --build --preset "$preset" -j"$(nproc)"
}
