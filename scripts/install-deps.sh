#!/usr/bin/env bash
# Installs the Debian packages of scripts/deps.txt that are not installed yet. While another
# package manager holds apt's or dpkg's lock (a desktop's automatic updates at boot, say), it
# says so and waits for it instead of failing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
missing=()
while read -r pkg; do
    case "$pkg" in ''|'#'*) continue ;; esac
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$pkg")
    fi
done < "$here/deps.txt"
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
# Seconds to wait for a lock that another package manager holds.
lock_wait=${APT_LOCK_WAIT:-1800}

# apt-get with the arguments, tried again every few seconds while a lock is held by another.
apt_get() {
    local output waited=0 told=""
    while ! output=$($sudo env DEBIAN_FRONTEND=noninteractive \
        apt-get -o DPkg::Lock::Timeout=60 "$@" 2>&1); do
        if ! grep -q "Could not get lock" <<<"$output" || [ "$waited" -ge "$lock_wait" ]; then
            printf '%s\n' "$output" >&2
            return 1
        fi
        if [ -z "$told" ]; then
            echo "Another package manager holds the package lock: waiting for it" >&2
            told=1
        fi
        sleep 5
        waited=$((waited + 5))
    done
    [ -z "$output" ] || printf '%s\n' "$output"
}

apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
