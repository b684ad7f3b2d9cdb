# Sourced by the scripts: installs the Debian packages the project needs when
# any of them is missing. Idempotent; runs `apt-get update` at most once.

NDS_PACKAGES=(
    cmake g++ make pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libcli11-dev nlohmann-json3-dev libicu-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev
    fonts-liberation2 librsvg2-bin
    xvfb xauth xdotool xclip x11-utils
    desktop-file-utils appstream dpkg-dev locales imagemagick
    clang-14 libclang-rt-14-dev clang-tidy cppcheck clang-format
)

nds_missing_packages() {
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q '^install ok installed$'; then
            printf '%s\n' "$pkg"
        fi
    done
}

nds_install_packages() {
    local missing
    mapfile -t missing < <(nds_missing_packages "${NDS_PACKAGES[@]}")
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

# Configures and builds one preset; extra arguments go to the configure step.
nds_build() {
    local preset=$1
    shift
    cmake --preset "$preset" "$@" >/dev/null
    cmake --build --preset "$preset" -j"$(nproc)"
}
