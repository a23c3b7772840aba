#!/usr/bin/env bash
# Makes docs/screenshot.png from the real game: the game probe's "screenshot" scenario starts a
# new game with the default settings on SDL's offscreen driver, waits for the world and 240
# frames of play and saves the screen with screen_save. Extra arguments go to cmake's configure
# step.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build=${BUILD_DIR:-"$root/build"}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build" --target game_probe game_data
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
if ! XDG_DATA_HOME="$data" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy GAME_PROBE=screenshot \
    "$build/tests/game/game_probe" -game "$build/game/data.win" >"$data/log" 2>&1; then
    cat "$data/log" >&2
    exit 1
fi
mkdir -p "$root/docs"
cp "$data/Capybeara/screenshot.png" "$root/docs/screenshot.png"
echo "wrote $root/docs/screenshot.png"
