#!/bin/sh
# Writes a test program's golden frames again from the current drawing, and
# leaves every frame its tests draw as a PNG in the picture folder, to be
# looked at before the new goldens are committed. Frames are of the given
# size, except those named window_*, which are the whole 640x480 window.
#   tests/support/make_goldens.sh program filter default-picture-folder size \
#       [build folder] [picture folder]
# e.g. make_goldens.sh test_ui 'DemoWorld.*' /tmp/world_frames 480x360
set -e
program=$1
filter=$2
size=$4
build=${5:-build/asan}
pictures=${6:-$3}
mkdir -p "$pictures"
rm -f "$pictures"/*.rgb555 "$pictures"/*.png
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
DUNMERE_REGENERATE_GOLDENS=1 DUNMERE_FRAME_DUMP="$pictures" \
    "$build/tests/$program" --gtest_filter="$filter"
for raw in "$pictures"/*.rgb555; do
    case $raw in */window_*) frame_size=640x480 ;; *) frame_size=$size ;; esac
    ffmpeg -loglevel error -y -f rawvideo -pixel_format rgb555le -video_size $frame_size \
        -i "$raw" "${raw%.rgb555}.png"
    rm "$raw"
done
ls "$pictures"
