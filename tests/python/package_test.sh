#!/usr/bin/env bash
# The Debian package python3-nds as dpkg installs and purges it: install,
# import (as root, which writes byte code), purge, and nothing of it left.
#
#   package_test.sh BUILD_DIR CPACK
#
# dpkg runs in a throwaway copy of this machine, not on it: a private mount
# namespace in which an overlay of / keeps every change in a tmpfs, entered
# with chroot. So the package sees the real system (python3, py3compile,
# dpkg's database with python3 installed), and whatever it does or fails to
# do, nothing reaches the machine: the namespace and its tmpfs go with the
# process. dpkg --root or --instdir would chroot into an empty folder, where
# the maintainer scripts find neither a shell nor Python.
# Exits 77 (skipped) where no such copy can be made: not root, no mount
# namespaces (an unprivileged container), or / not one file system.
set -euo pipefail

if [ "${1:-}" = --inside ]; then
    work=$2 deb=$3
    skip() {
        echo "skipped: $*"
        exit 77
    }
    mount -t tmpfs nds-package "$work/changes" || skip "no tmpfs in the mount namespace"
    mkdir "$work/changes/upper" "$work/changes/work"
    root=$work/root
    mount -t overlay nds-package -o "lowerdir=/,upperdir=$work/changes/upper,workdir=$work/changes/work" \
        "$root" || skip "no overlay of / in the mount namespace"
    # The overlay shows the root file system alone, not what is mounted on it.
    [ -x "$root/usr/bin/python3" ] && [ -f "$root/var/lib/dpkg/status" ] ||
        skip "/usr or /var is a file system of its own"
    mount --rbind /dev "$root/dev"
    mount --bind /proc "$root/proc"
    cp "$deb" "$root/tmp/python3-nds.deb"
    # A clean environment: none of the build's PYTHONPATH, and Python may
    # write byte code as any program of root's would.
    in_root() {
        chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 "$@"
    }
    site=/usr/lib/python3/dist-packages
    [ ! -e "$root$site/nds" ] || {
        echo "FAIL: nds is installed on this machine already, not by the test" >&2
        exit 1
    }

    in_root dpkg --install /tmp/python3-nds.deb
    rm "$root/tmp/python3-nds.deb"
    status=0
    if ! compgen -G "$root$site/nds/__pycache__/__init__.cpython-3*.pyc" >/dev/null; then
        echo "FAIL: postinst compiled no module" >&2
        status=1
    fi
    # Imports as root, the second at -O, which writes byte code that postinst
    # did not.
    in_root python3 -c 'import nds; print(nds.calculate("1180").vat.number)'
    in_root python3 -O -c 'import nds'
    compgen -G "$root$site/nds/__pycache__/__init__.cpython-3*.opt-1.pyc" >/dev/null

    in_root dpkg --purge python3-nds 2>&1 | tee "$work/purge.log"
    if grep -i "warning\|not empty" "$work/purge.log"; then
        echo "FAIL: dpkg warned on the purge" >&2
        status=1
    fi
    if in_root dpkg-query --show --showformat='${db:Status-Status}\n' python3-nds 2>/dev/null |
        grep -qv '^not-installed$'; then
        echo "FAIL: dpkg still lists python3-nds" >&2
        status=1
    fi
    # What the install, the imports and the purge left on the copy: nothing
    # but dpkg's own records and log, and the standard library's byte code
    # that the import at -O wrote.
    left=$(cd "$work/changes/upper" && find . \( -path ./var/lib/dpkg -o -path ./var/log \) -prune \
        -o \( -type f -o -type l -o -type c \) ! \( -path "./usr/lib/python3*/__pycache__/*.opt-1.pyc" \
        ! -path "*/nds/*" \) -print)
    if [ -n "$left" ]; then
        echo "FAIL: left behind after the purge:" >&2
        echo "$left" >&2
        status=1
    fi
    for gone in "$site/nds" /usr/share/doc/python3-nds; do
        if [ -e "$root$gone" ]; then
            echo "FAIL: $gone is still there" >&2
            status=1
        fi
    done
    exit "$status"
fi

build=$1 cpack=$2
if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: dpkg and the overlay need root"
    exit 77
fi
if ! unshare --mount --propagation private true 2>/dev/null; then
    echo "skipped: no mount namespaces here"
    exit 77
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/nds-package.XXXXXX")
# Not across file systems: the mounts live in the namespace alone, but
# should one outlive it, nothing under it is touched.
trap 'rm -rf --one-file-system "$work"' EXIT
mkdir "$work/changes" "$work/root"

# The package as cpack builds it, this component alone.
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" \
    -D CPACK_COMPONENTS_ALL=python3-nds >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    exit 1
}
debs=("$work"/deb/python3-nds_*.deb)
[ -f "${debs[0]}" ] || {
    echo "FAIL: cpack made no python3-nds package" >&2
    cat "$work/cpack.log" >&2
    exit 1
}
status=0
unshare --mount --propagation private bash "$0" --inside "$work" "${debs[0]}" || status=$?
exit "$status"
