#pragma once
// Video playback for the menu pages: small videos inside a page and
// full-screen ones between pages. A video plays into an Image the page draws
// like any other picture, one frame per vid_update, paced by the millisecond
// clock at 24 frames a second unless the page sets another rate.
//
// A video file is an MPEG-1 video stream (".MPG", ".mpg", or ".mpl" for the
// double-size variant) or our packed format (".qvd", media/qvd.h). A
// soundtrack plays on the stream row numbered like the video's slot. At most
// two videos are open at once, and at most one of them is MPEG: there is
// one decoder.
#include <cstdio>

#include "host/types.h"
#include "media/image.h"
#include "media/mpeg_decoder.h"
#include "media/qvd.h"

// State word: bits 0..26 the frame counter, and flags. The packed format's
// header flags (VIDEO_TILE_CODEC, VIDEO_EVERY_FRAME, bits 30 and 31) are
// kept in the same word.
constexpr u32 VIDEO_FRAME_MASK = 0x07FFFFFFu;
constexpr u32 VIDEO_MPEG = 1u << 28;
constexpr u32 VIDEO_FINISHED = 1u << 29;
// The counter runs from this up to VIDEO_CLOSING_END while the black frames
// after the last picture are shown.
constexpr u32 VIDEO_CLOSING_START = 4096;
constexpr u32 VIDEO_CLOSING_END = 4104;
// Key of a black closing frame: matches no 15-bit pixel, so it draws solid.
constexpr u32 VIDEO_BLACK_KEY = 0xFFFF;

constexpr i32 VIDEO_SLOT_COUNT = 2;
constexpr i32 VIDEO_PATH_SIZE = 64;
// Pictures one update may decode to catch up after a stall.
constexpr i32 VIDEO_MAX_CATCH_UP = 60;
constexpr f32 VIDEO_DEFAULT_RATE = 24.0f;

// Owned by its caller (a page element), kept across frames.
struct VideoObject {
    Image image;  // the current frame; key = its first pixel, VIDEO_BLACK_KEY while closing
    char video_path[VIDEO_PATH_SIZE];      // the file actually opened
    char soundtrack_path[VIDEO_PATH_SIZE]; // empty when there is none
    u32 state;                             // 0: no video
    i32 slot;                              // 0 or 1; -1 while stopped
    u32 start_tick;                        // when playback began
    FILE* file;
};

extern i32 video_slot_mask;    // bit n while slot n is in use
extern f32 video_frame_time;   // ms a frame: 1000 / frames a second
// 0, or a frame count (at 24 frames a second) after which an MPEG video ends
// early. Set by the page engine, cleared by vid_close.
extern i32 video_frame_limit;
extern i32 mpeg_decoder_open;  // 1 while the decoder holds a stream
extern VideoInfo video_info;   // of the stream the decoder opened last

// 1 when the video was opened with its first frame in the image. 0 when no
// file of that name exists, a packed file cannot be read, the stream has no
// picture, or the MPEG decoder is busy with another video. Both slots in use
// is fatal, as is an MPEG file the decoder cannot open.
i32 vid_open(const char* video_name, const char* soundtrack_name, VideoObject* video, i32 x, i32 y);
// Shows the frames that are due. 1 once the video has finished, or while it
// is stopped or closed; else 0.
i32 vid_update(VideoObject* video);
// Plays again from the first frame and its soundtrack, taking a slot again
// when the video was stopped.
void vid_restart(VideoObject* video);
// Gives the slot back and silences the soundtrack, keeping the image (and a
// packed video's file) for vid_restart. 0 when there was no video.
i32 vid_stop(VideoObject* video);
// Ends the video and frees everything it holds.
void vid_close(VideoObject* video);
void vid_set_frame_rate(f32 frames_per_second);
// Page release and shutdown: the decoder lets go of its stream.
void vid_close_decoder_if_open();

// width x height decoded pixels (red bits 0..7, green 8..15, blue 16..23) to
// 5:5:5 words. Rows are contiguous: the pitch is not used.
void vid_convert_row_to_555(const u32* source, u16* destination, i32 width, i32 height, i32 pitch);

// Everything back to the start-up state (tests): slots free, decoder closed,
// default rate, no limit. Videos still open are forgotten, not closed.
void vid_reset();
