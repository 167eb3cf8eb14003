// Video playback: opening a video on one of the two slots, pacing its
// frames by the tick count, the black frames that close it, and its
// soundtrack on the stream row of the same number.
#include "media/video.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "host/clock.h"
#include "host/keys.h"
#include "media/sound_fx.h"
#include "media/stream.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/timers.h"

i32 video_slot_mask = 0;
f32 video_frame_time = 1000.0f / VIDEO_DEFAULT_RATE;
i32 video_frame_limit = 0;
i32 mpeg_decoder_open = 0;
VideoInfo video_info{};

namespace {

constexpr char NO_BUFFERS[] = "No Vid Buffers Available here...\nVids Must Be Closed.";
constexpr char MPEG_OPEN_FAILED[] = "Failed MPG open";
constexpr i32 MPEG_TIMER = 6;

// The video whose stream the decoder holds: another MPEG video must not
// pull pictures out of it.
VideoObject* mpeg_decoder_owner = nullptr;

bool file_exists(const char* path) { return plat_data_file_size(path) != 0; }

bool is_mpeg_path(const char* path) {
    return std::strstr(path, ".MPG") || std::strstr(path, ".mpg") || std::strstr(path, ".mpl");
}

// Copies a path into a VideoObject field; false when it would not fit
// (a cut-down name would open some other file).
bool store_path(char (&field)[VIDEO_PATH_SIZE], const char* path) {
    if (std::strlen(path) >= VIDEO_PATH_SIZE) return false;
    std::strcpy(field, path);
    return true;
}

// The file to open for a name: an MPEG file beats a packed one of the same
// base name; with neither, the name itself.
void choose_video_path(const char* name, char (&out)[DATA_PATH_SIZE]) {
    std::snprintf(out, sizeof out, "%s", plat_video_file_path(name, 0));
    if (std::strstr(out, ".mpl")) return;
    const char* dot = std::strchr(out, '.');
    const std::size_t base = dot ? static_cast<std::size_t>(dot - out) : std::strlen(out);
    constexpr std::size_t EXTENSION = 5;  // with its dot and the terminator
    if (base + EXTENSION > sizeof out) return;
    char candidate[DATA_PATH_SIZE];
    for (const char* extension : {".qvd", ".MPG"}) {
        std::memcpy(candidate, out, base);
        std::memcpy(candidate + base, extension, EXTENSION);
        if (file_exists(candidate)) std::memcpy(out, candidate, base + EXTENSION);
    }
}

i32 take_free_slot() {
    if ((video_slot_mask & 3) == 3) plat_fatal(NO_BUFFERS);
    return (video_slot_mask & 1) ? 1 : 0;
}

u32 frame_counter(const VideoObject* video) { return video->state & VIDEO_FRAME_MASK; }

void set_frame_counter(VideoObject* video, u32 counter) {
    video->state = (video->state & ~VIDEO_FRAME_MASK) | (counter & VIDEO_FRAME_MASK);
}

// Whole frame times since playback began. Single precision like the rest of
// the timing, so a frame falls due exactly on its millisecond.
u32 frames_elapsed(const VideoObject* video, u32 now) {
    const f32 elapsed = static_cast<f32>(now - video->start_tick);
    return static_cast<u32>(elapsed / video_frame_time);
}

void silence_row(i32 slot) {
    snd_stop_stream(slot);
    snd_service_stream(slot);
}

// On a restart the row is silenced first: a soundtrack still playing there
// would otherwise just carry on where it was.
void start_soundtrack(VideoObject* video, bool from_start) {
    if (!video->soundtrack_path[0] || !file_exists(video->soundtrack_path)) return;
    if (from_start) silence_row(video->slot);
    snd_play_file_on_stream(video->soundtrack_path, video->slot);
}

void clear_image(Image* im) { std::memset(im->pixels, 0, static_cast<std::size_t>(im->width) * im->height * 2); }

// The decoder's next picture into the image, which open or restart sized
// by the stream. False at the end of the stream.
bool show_next_picture(VideoObject* video) {
    Image& im = video->image;
    if (!mpeg_next_picture_555(im.pixels)) return false;
    im.colour_key = im.pixels[0];
    return true;
}

// The image takes the stream's picture size: when a video opens, and again
// should a restart find its file changed.
void fit_image_to_stream(VideoObject* video) {
    Image& im = video->image;
    if (im.pixels && im.width == video_info.width && im.height == video_info.height) return;
    plat_free_ptr(im.pixels);
    im.width = video_info.width;
    im.height = video_info.height;
    im.pixels = static_cast<u16*>(plat_alloc(im.width * im.height * 2));
}

void close_mpeg_decoder() {
    mpeg_close();
    mpeg_decoder_open = 0;
    mpeg_decoder_owner = nullptr;
}

// Opens the decoder on the video's file (which must be open and at the
// stream's start). A file it cannot read is the designed fatal error.
void open_mpeg_stream(VideoObject* video) {
    mpeg_set_option(MPEG_OPTION_DITHER, MPEG_DITHER_FULL_COLOUR);
    if (!mpeg_open(video->file, plat_data_file_size(video->video_path), &video_info)) plat_fatal(MPEG_OPEN_FAILED);
    mpeg_decoder_open = 1;
    mpeg_decoder_owner = video;
}

void close_file(VideoObject* video) {
    plat_close_data_file(video->file);
    video->file = nullptr;
}

// Undoes a vid_open that found nothing to show: the slot, the soundtrack and
// the decoder go back, so a failed open leaves nothing taken.
i32 abandon_open(VideoObject* video) {
    if (video->state & VIDEO_MPEG) close_mpeg_decoder();
    close_file(video);
    if (video->soundtrack_path[0]) silence_row(video->slot);
    video_slot_mask &= ~(1 << video->slot);
    plat_free_ptr(video->image.pixels);
    video->state = 0;
    video->slot = -1;
    return 0;
}

i32 open_mpeg(VideoObject* video) {
    video->file = plat_open_data_file_direct(video->video_path, "rb");
    if (!video->file) plat_fatal(MPEG_OPEN_FAILED);
    open_mpeg_stream(video);
    video->state = VIDEO_MPEG | 1;
    video_slot_mask |= 1 << video->slot;
    fit_image_to_stream(video);
    if (!show_next_picture(video)) return abandon_open(video);
    return 1;
}

// The packed file's header and first frame into the image (allocated when
// the video has none yet). A first frame that cannot be decoded sends the
// video straight to its closing frames.
bool start_packed(VideoObject* video) {
    PackedVideoHeader header{};
    if (!vid_read_packed_header(video->file, &header)) return false;
    Image& im = video->image;
    if (!im.pixels) {
        im.width = header.width;
        im.height = header.height;
        im.pixels = static_cast<u16*>(plat_alloc(im.width * im.height * 2));
    }
    // The first frame is coded against a black picture (its skips keep
    // black), so a restart must not leave the last frame under it.
    clear_image(&im);
    video->state = 1 | (header.flags & VIDEO_HEADER_FLAGS);
    if (!vid_next_packed_frame(video->file, header.flags, 1, &im, video->slot)) {
        set_frame_counter(video, VIDEO_CLOSING_START);
        return true;
    }
    im.colour_key = im.pixels[0];
    return true;
}

i32 open_packed(VideoObject* video) {
    video->file = plat_open_data_file_direct(video->video_path, "rb");
    video_slot_mask |= 1 << video->slot;
    if (!video->file || !start_packed(video)) return abandon_open(video);
    return 1;
}

// The stream or file has ended: the closing frames come next.
void begin_closing(VideoObject* video) {
    set_frame_counter(video, VIDEO_CLOSING_START);
    vid_free_tile_plane(video->slot);
}

i32 finish(VideoObject* video) {
    video->state |= VIDEO_FINISHED;
    silence_row(video->slot);
    return 1;
}

i32 update_closing(VideoObject* video, u32 now) {
    u32 counter = frame_counter(video);
    // Counted as if the closing frames were frames 4097 on of the video, so
    // the first of them is due at once.
    if (counter == VIDEO_CLOSING_START)
        video->start_tick = now - static_cast<u32>(std::ceil(static_cast<f64>(video_frame_time) * VIDEO_CLOSING_START));
    const u32 due = frames_elapsed(video, now) + 1;
    bool finished = false;
    while (counter < due) {
        ++counter;
        clear_image(&video->image);
        video->image.colour_key = VIDEO_BLACK_KEY;
        if (counter >= VIDEO_CLOSING_END) {
            finished = true;
            break;
        }
    }
    set_frame_counter(video, counter);
    return finished ? finish(video) : 0;
}

// The frame rate as a whole percentage of 24 frames a second, in single
// precision: at the default rate it comes to 99.
i32 rate_percent() { return static_cast<i32>(1000.0f / video_frame_time * 0.041666668f * 100.0f); }

i32 update_mpeg(VideoObject* video, u32 now) {
    const u32 due = frames_elapsed(video, now) + 1;
    u32 counter = frame_counter(video);
    // A stream the decoder no longer holds for this video (a page release
    // closed it) has nothing more to show.
    bool ended = mpeg_decoder_owner != video;
    for (i32 i = 0; !ended && i < VIDEO_MAX_CATCH_UP && counter < due; ++i) {
        if (i == 0) plat_timer_start(MPEG_TIMER, "Get Mpeg");
        const bool shown = show_next_picture(video);
        if (i == 0) plat_timer_stop(MPEG_TIMER);
        if (shown) {
            ++counter;
        } else {
            ended = true;
        }
        if (counter < VIDEO_CLOSING_START && video_frame_limit > 0) {
            const f32 limit = static_cast<f32>(rate_percent()) * 0.01f * static_cast<f32>(video_frame_limit);
            if (static_cast<i32>(counter) >= static_cast<i32>(limit) - 1) ended = true;
        }
        if (counter < due) snd_service_stream(video->slot);
        snd_service();
    }
    set_frame_counter(video, counter);
    if (ended) {
        if (mpeg_decoder_owner == video && !mpeg_rewind()) close_mpeg_decoder();
        begin_closing(video);
    }
    return 0;
}

i32 update_packed(VideoObject* video, u32 now) {
    const u32 due = frames_elapsed(video, now);
    u32 counter = frame_counter(video);
    const u32 flags = video->state & VIDEO_HEADER_FLAGS;
    bool ended = false;
    for (i32 i = 0; i < VIDEO_MAX_CATCH_UP && counter < due; ++i) {
        ++counter;
        // Frames behind time are passed over unless the codes of the next
        // frame build on them.
        const bool show = counter >= due || (flags & VIDEO_EVERY_FRAME);
        snd_service_stream(video->slot);
        if (!vid_next_packed_frame(video->file, flags, show ? 1 : 0, &video->image, video->slot)) {
            ended = true;
            break;
        }
        if (show) video->image.colour_key = video->image.pixels[0];
    }
    set_frame_counter(video, counter);
    if (ended) begin_closing(video);
    return 0;
}

}  // namespace

void vid_set_frame_rate(f32 frames_per_second) { video_frame_time = 1000.0f / frames_per_second; }

void vid_convert_row_to_555(const u32* source, u16* destination, i32 width, i32 height, i32 pitch) {
    if (width > 0 && height > 0) mpeg_pixels_to_555(source, destination, static_cast<i64>(width) * height);
}

i32 vid_open(const char* video_name, const char* soundtrack_name, VideoObject* video, i32 x, i32 y) {
    sound_music_level = SND_VOLUME_FULL;
    vid_set_frame_rate(VIDEO_DEFAULT_RATE);

    char path[DATA_PATH_SIZE];
    choose_video_path(video_name ? video_name : "", path);
    char soundtrack[DATA_PATH_SIZE];
    std::snprintf(soundtrack, sizeof soundtrack, "%s", soundtrack_name ? plat_video_file_path(soundtrack_name, 1) : "");

    video->state = 0;
    video->slot = -1;
    video->file = nullptr;
    const i32 slot = take_free_slot();
    if (!file_exists(path) || !store_path(video->video_path, path)) return 0;
    const bool mpeg = is_mpeg_path(path);
    // One decoder: a second MPEG video would read the first one's stream.
    if (mpeg && mpeg_decoder_open) return 0;

    video->image = Image{};
    video->image.x = x;
    video->image.y = y;
    video->slot = slot;
    vid_free_tile_plane(slot);
    video->soundtrack_path[0] = 0;
    if (file_exists(soundtrack) && store_path(video->soundtrack_path, soundtrack)) start_soundtrack(video, false);

    return mpeg ? open_mpeg(video) : open_packed(video);
}

i32 vid_update(VideoObject* video) {
    if (video->state == 0 || video->slot == -1 || (video->state & VIDEO_FINISHED)) return 1;
    if (plat_key_down(VK_SPACE)) return finish(video);
    const u32 now = host_tick_ms();
    if (frame_counter(video) == 1) {
        set_frame_counter(video, 2);
        video->start_tick = now;
    }
    snd_service_stream(video->slot);
    if (frame_counter(video) >= VIDEO_CLOSING_START) return update_closing(video, now);
    return (video->state & VIDEO_MPEG) ? update_mpeg(video, now) : update_packed(video, now);
}

void vid_restart(VideoObject* video) {
    sound_music_level = SND_VOLUME_FULL;
    if (video->state == 0) return;
    const bool mpeg = (video->state & VIDEO_MPEG) != 0;
    // The decoder is busy with another video: this one stays stopped.
    if (mpeg && mpeg_decoder_open && mpeg_decoder_owner != video) {
        if (video->slot != -1) vid_stop(video);
        return;
    }
    if (video->slot == -1) {
        video->slot = take_free_slot();
        video_slot_mask |= 1 << video->slot;
    }
    vid_free_tile_plane(video->slot);
    start_soundtrack(video, true);

    if (mpeg) {
        if (!mpeg_decoder_open) {
            close_file(video);  // the decoder may have been closed under an open file
            video->file = plat_open_data_file_direct(video->video_path, "rb");
            if (!video->file) plat_fatal(MPEG_OPEN_FAILED);
            open_mpeg_stream(video);
        } else if (!mpeg_rewind()) {
            plat_fatal(MPEG_OPEN_FAILED);
        }
        video->state = VIDEO_MPEG | 1;
        fit_image_to_stream(video);
        show_next_picture(video);
        return;
    }
    // A header that no longer reads: the closing frames, then finished.
    if (!video->file || !start_packed(video)) video->state = (video->state & VIDEO_HEADER_FLAGS) | VIDEO_CLOSING_START;
}

i32 vid_stop(VideoObject* video) {
    if (video->state == 0) return 0;
    set_frame_counter(video, 1);
    if (video->state & VIDEO_MPEG) {
        if (mpeg_decoder_owner == video) close_mpeg_decoder();
        close_file(video);
    }
    if (video->slot != -1) {
        silence_row(video->slot);
        video_slot_mask &= ~(1 << video->slot);
        video->slot = -1;
    }
    return 1;
}

void vid_close(VideoObject* video) {
    if (video->state == 0) return;
    video_frame_limit = 0;
    if ((video->state & VIDEO_MPEG) && mpeg_decoder_owner == video) close_mpeg_decoder();
    close_file(video);
    video->state = 0;
    plat_free_ptr(video->image.pixels);
    if (video->slot != -1) {
        vid_free_tile_plane(video->slot);
        silence_row(video->slot);
        video_slot_mask &= ~(1 << video->slot);
        video->slot = -1;
    }
}

void vid_close_decoder_if_open() {
    if (mpeg_decoder_open == 1) close_mpeg_decoder();
}

void vid_reset() {
    vid_close_decoder_if_open();
    video_slot_mask = 0;
    video_frame_limit = 0;
    vid_set_frame_rate(VIDEO_DEFAULT_RATE);
    video_info = VideoInfo{};
}
