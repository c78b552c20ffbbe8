#!/bin/sh
# The screenshot walk: every script in tools/screens/*.jsonl, played headless at the phone
# reference (1080x1920, into docs/screens/), on a tall phone (1080x2400) and on a tablet
# (1536x2048, into docs/screens/<size>/). Then the consent card, which needs the loopback
# publisher services to answer the geolocation question from a country that asks for consent.
#
#   tools/screens/capture.sh            # from anywhere; the game must be built (make build)
#   GRAVELORN=path/to/gravelorn tools/screens/capture.sh
#
# Each script runs in a scratch folder with a fresh data folder; every PNG it writes (wherever
# under that folder) lands in the size's output folder under its own file name.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=${GRAVELORN:-$root/build/app/gravelorn}
services=${PUBLISHER_SERVICES:-$root/build/tools/publisher-services/publisher-services}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

collect() {  # collect <scratch> <out>
    find "$1" -name '*.png' -type f | while read -r png; do mv "$png" "$2/$(basename "$png")"; done
}

play() {  # play <size> <out> <script> [extra options]
    size=$1 out=$2 script=$3
    shift 3
    scratch=$(mktemp -d)
    mkdir -p "$scratch/data" "$out"
    (cd "$scratch" && "$bin" --headless --developer --seed 1 --window "$size" --data-dir "$scratch/data" \
        --script "$script" "$@" >"$scratch/replies.jsonl" 2>"$scratch/log.txt") || {
        echo "capture: $(basename "$script") at $size failed; its log:" >&2
        tail -n 20 "$scratch/log.txt" >&2
    }
    if grep -q '"ok":false' "$scratch/replies.jsonl"; then
        echo "capture: $(basename "$script") at $size: a command failed:" >&2
        grep '"ok":false' "$scratch/replies.jsonl" >&2
    fi
    collect "$scratch" "$out"
    rm -rf "$scratch"
}

for size in 1080x1920 1080x2400 1536x2048; do
    out=$root/docs/screens
    [ "$size" = 1080x1920 ] || out=$root/docs/screens/$size
    for script in "$root"/tools/screens/*.jsonl; do
        [ "$(basename "$script")" = consent.jsonl ] && continue
        play "$size" "$out" "$script" --offline
    done
done

# The consent card: the shipped geolocation address is the loopback port 8787.
if [ -x "$services" ]; then
    config=$(mktemp)
    printf '{"host":"127.0.0.1","port":8787,"geolocation":{"countryCode":"DE","region":"BY"}}\n' >"$config"
    "$services" --config "$config" --quiet >/dev/null 2>&1 &
    pid=$!
    sleep 1
    for size in 1080x1920 1080x2400 1536x2048; do
        out=$root/docs/screens
        [ "$size" = 1080x1920 ] || out=$root/docs/screens/$size
        play "$size" "$out" "$root/tools/screens/consent.jsonl"
    done
    kill "$pid" 2>/dev/null || true
    rm -f "$config"
else
    echo "capture: no publisher services at $services; the consent card is not captured" >&2
fi
