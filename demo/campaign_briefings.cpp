// The campaign missions' briefings: the page each mission's first phase
// message opens (data\mnc\mnd\brief1N.dmt), made as the demo mission's phase
// pages are: the briefing text, the mission's video playing beside it, the
// mission's theme while the page is up, a button to the phase plan and one
// back to the battle. Each message has its radio call. The videos are packed
// videos of the theatre seen from above, drawn here frame by frame: the
// column driving to the bridge (10), the waves coming over the river at
// the base (11), the landing craft running in and the column crossing under
// air cover (12).
//
// The themes are the music files data\sounds\theme1N.vag; until a theme of
// its own is written for a mission, the side's calm or attack track stands
// in for it under that name.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "demo.h"
#include "demo_files.h"
#include "media/image.h"
#include "media/qvd_writer.h"
#include "media/vag_encode.h"
#include "media/wav_writer.h"
#include "sound_synth.h"

namespace {

constexpr i32 VIDEO_W = 160, VIDEO_H = 120, VIDEO_FRAMES = 72, VIDEO_TILE = 8;
constexpr u32 SOUND_RATE = 22050;

struct Briefing {
    int number;
    const char* comment;
    const char* background;  // the page's colour, red green blue
    const char* text;        // the page's text: markup line breaks (\n), not the file's
    const char* stand_in;    // the track that serves as the theme until one is written
};

const Briefing briefings[] = {
    {10, "First Command: how to select, move and attack.", "14 22 40",
     "FIRST COMMAND\\n\r\n"
     "\\n\r\n"
     "Two tanks and a rifle squad are yours. Click a unit to select\\n\r\n"
     "it, drag a box round several, Ctrl-click to add one. Click\\n\r\n"
     "open ground and the selection moves there.\\n\r\n"
     "\\n\r\n"
     "Take the column up the road to the rally point. I.L.A.\\n\r\n"
     "rifles guard the road before the bridge: select your units,\\n\r\n"
     "then click an enemy to attack it.\\n\r\n"
     "\\n\r\n"
     "Reach the west end of the bridge. Keep the headquarters.\r\n",
     "data\\sounds\\mull1.vag"},
    {11, "Hold the Line: build, supply, train and hold.", "30 22 12",
     "HOLD THE LINE\\n\r\n"
     "\\n\r\n"
     "The I.L.A. is massing east of the river. Three waves of\\n\r\n"
     "armour will come over the bridge at our base.\\n\r\n"
     "\\n\r\n"
     "Dig in while there is time: the engineers build, the\\n\r\n"
     "barracks trains rifles and tanks, the dump and the depot\\n\r\n"
     "keep the supplies coming. The line tanks and the road\\n\r\n"
     "gun hold the road.\\n\r\n"
     "\\n\r\n"
     "Hold out until the waves are spent. Keep the headquarters.\r\n",
     "data\\sounds\\attk1.vag"},
    {12, "Over the River: landing, air support, the bridge and the crossing.", "8 14 30",
     "OVER THE RIVER\\n\r\n"
     "\\n\r\n"
     "The I.L.A. has crossed upstream and set its headquarters\\n\r\n"
     "on our bank. Tonight we land behind its lines: the first\\n\r\n"
     "wave is on the east beach, two landing craft bring the\\n\r\n"
     "second. The carrier's fighters and two gunships are\\n\r\n"
     "yours. Drive the I.L.A. off the east end of the bridge,\\n\r\n"
     "cross the river and take their headquarters north of the\\n\r\n"
     "road. Flak guards the road: mind the aircraft.\\n\r\n"
     "\\n\r\n"
     "Keep the beachhead's headquarters standing.\r\n",
     "data\\sounds\\mull1.vag"},
};

std::string briefing_page(const Briefing& b) {
    char stem[16];
    std::snprintf(stem, sizeof stem, "brief%d", b.number);
    const std::string s = stem;
    return std::string("; ") + b.comment + "\r\n" +
           "ENABLE_E\r\n"
           "BACKGROUND 1 " + b.background + "\r\n"
           "MENUMUSIC data\\sounds\\theme" + std::to_string(b.number) + ".vag\r\n"
           "FONTSET 4 255 205 90\r\n"
           "TEXTFILE mnd\\" + s + ".qwt 40 80\r\n"
           "IMMEDIATE_VIDEO " + s + ".qvd " + s + ".vag 600 90 160 120 0\r\n"
           "!plan\r\n"
           "TRANSPARENT_IMAGE -mnd\\plate.tga 220 400 0 0 0\r\n"
           "HIGHLIGHT_IMAGE plan -mnd\\plateh.tga\r\n"
           "LINKTOPHASE plan\r\n"
           "TEXTSTART\r\n"
           "PHASE PLAN\r\n"
           "TEXTEND label 240 426\r\n"
           "!back\r\n"
           "TRANSPARENT_IMAGE -mnd\\plate.tga 220 460 0 0 0\r\n"
           "HIGHLIGHT_IMAGE back -mnd\\plateh.tga\r\n"
           "GOTOLINK back leave\r\n"
           "TEXTSTART\r\n"
           "BACK TO THE BATTLE\r\n"
           "TEXTEND label 240 486\r\n"
           "WAIT_FOREVER\r\n"
           "; Back to the battle: the theme stops with the page\r\n"
           "!leave\r\n"
           "MENUMUSIC none\r\n"
           "ENDALL\r\n";
}

// --- The videos -------------------------------------------------------------------

// Few colours, so each tile keeps well under its sixteen.
enum Ink : u16 {
    SAND = img_pixel(22, 18, 11),
    DUNE = img_pixel(19, 15, 9),
    RIVER = img_pixel(6, 12, 22),
    SEA = img_pixel(4, 9, 20),
    ROAD = img_pixel(14, 12, 9),
    US = img_pixel(8, 24, 31),
    ILA = img_pixel(31, 6, 4),
    MARK = img_pixel(31, 28, 8),
    BASE = img_pixel(28, 28, 26),
};

// The theatre as the map lies: the river a little west of the middle, the
// road across it on the bridge, the beach and the sea in the east.
constexpr i32 RIVER_X = 60, BEACH_X = 136, ROAD_Y = 60;

void draw_theatre(DemoPicture& c) {
    for (i32 y = 0; y < VIDEO_H; ++y)
        for (i32 x = 0; x < VIDEO_W; ++x) c.put(x, y, (x * 5 + y * 11) % 23 == 0 ? DUNE : SAND);
    c.rect(0, ROAD_Y - 1, VIDEO_W, 3, ROAD);
    c.rect(RIVER_X - 2, 0, 5, VIDEO_H, RIVER);
    c.rect(RIVER_X - 4, ROAD_Y - 2, 9, 5, ROAD);  // the bridge
    c.rect(BEACH_X + 4, 0, VIDEO_W - BEACH_X - 4, VIDEO_H, SEA);
}

void dot(DemoPicture& c, f64 x, f64 y, u16 ink) { c.rect(static_cast<i32>(x) - 2, static_cast<i32>(y) - 2, 4, 4, ink); }

// f runs 0..1 over the video.
void draw_mission_10(DemoPicture& c, f64 f) {
    c.rect(10, ROAD_Y - 5, 10, 10, BASE);
    dot(c, 50, ROAD_Y - 4, f < 0.75 ? ILA : DUNE);
    dot(c, 52, ROAD_Y + 5, f < 0.8 ? ILA : DUNE);
    const f64 x = 22 + 34 * std::fmin(1.0, f / 0.8);
    for (i32 k = 0; k < 3; ++k) dot(c, x - 6 * k, ROAD_Y - 4 + 4 * k, US);
    if (f > 0.85) c.rect(RIVER_X - 10, ROAD_Y - 12, 5, 5, MARK);
}

void draw_mission_11(DemoPicture& c, f64 f) {
    c.rect(8, ROAD_Y - 8, 14, 14, BASE);
    for (i32 k = 0; k < 3; ++k) dot(c, 28, ROAD_Y - 10 + 10 * k, US);
    // Three waves a third of the video apart, each from the east bank to
    // the base's line.
    for (i32 wave = 0; wave < 3; ++wave) {
        const f64 t = f * 3.0 - wave;
        if (t < 0) continue;
        const f64 x = 120 - 84 * std::fmin(1.0, t);
        for (i32 k = 0; k <= wave; ++k) dot(c, x + 4 * k, ROAD_Y - 6 + 6 * k, t < 1.0 ? ILA : DUNE);
    }
}

void draw_mission_12(DemoPicture& c, f64 f) {
    // The I.L.A. headquarters north of the road on the west bank.
    constexpr f64 HQ_X = 22, HQ_Y = 35;
    c.rect(static_cast<i32>(HQ_X) - 5, static_cast<i32>(HQ_Y) - 5, 10, 10, ILA);
    // The craft run in to the beach; the armour drives west along the road
    // and over the bridge, then north-west; a fighter crosses above.
    if (f < 0.3) {
        const f64 x = 156 - 16 * f / 0.3;
        dot(c, x, ROAD_Y - 14, US);
        dot(c, x, ROAD_Y + 14, US);
    } else if (f < 0.75) {
        const f64 x = BEACH_X - (BEACH_X - RIVER_X + 8) * (f - 0.3) / 0.45;
        dot(c, x, ROAD_Y - 3, US);
        dot(c, x + 8, ROAD_Y + 3, US);
    } else {
        const f64 t = (f - 0.75) / 0.25;
        const f64 x = RIVER_X - 8 + (HQ_X + 10 - RIVER_X + 8) * t, y = ROAD_Y + (HQ_Y + 6 - ROAD_Y) * t;
        dot(c, x, y, US);
        dot(c, x + 6, y + 6, US);
    }
    const f64 px = VIDEO_W * std::fmod(f * 2.0, 1.0);
    c.rect(static_cast<i32>(VIDEO_W - px) - 3, 20, 7, 2, MARK);
    c.rect(static_cast<i32>(VIDEO_W - px), 18, 2, 6, MARK);
    if (f > 0.95) c.rect(static_cast<i32>(HQ_X) - 2, static_cast<i32>(HQ_Y) - 14, 5, 5, MARK);
}

bool write_file(const std::string& path, const std::vector<u8>& bytes) { return demo_write_file(path, bytes); }

// A low hum under the briefing, with a tick now and then like a plotting
// table's.
std::vector<i16> video_soundtrack(int number) {
    const u32 n = SOUND_RATE * VIDEO_FRAMES / 24;
    std::vector<i16> s(n);
    for (u32 i = 0; i < n; ++i) {
        const f64 t = static_cast<f64>(i) / SOUND_RATE;
        const f64 since = std::fmod(t, 0.75);
        f64 v = 0.1 * std::sin(2.0 * DEMO_PI * (50.0 + number) * t);
        v += 0.35 * std::exp(-since * 30.0) * std::sin(2.0 * DEMO_PI * 880.0 * since);
        s[i] = static_cast<i16>(std::lround(std::fmax(-1.0, std::fmin(1.0, v)) * 26000.0));
    }
    return s;
}

bool write_video(const std::string& vids, int number) {
    PackedVideoWriter writer;
    vid_writer_begin(&writer, VIDEO_W, VIDEO_H, VIDEO_TILE_CODEC | VIDEO_EVERY_FRAME, VIDEO_TILE, 0);
    DemoPicture c(VIDEO_W, VIDEO_H, SAND);
    for (i32 frame = 0; frame < VIDEO_FRAMES; ++frame) {
        const f64 f = static_cast<f64>(frame) / (VIDEO_FRAMES - 1);
        draw_theatre(c);
        if (number == 10) draw_mission_10(c, f);
        else if (number == 11) draw_mission_11(c, f);
        else draw_mission_12(c, f);
        if (!vid_writer_add_frame(&writer, c.px.data())) return false;
    }
    std::vector<u8> vag;
    const std::vector<u8> wav = tool_make_wav(1, SOUND_RATE, video_soundtrack(number));
    if (!tool_encode_wav_image(wav.data(), static_cast<u32>(wav.size()), &vag)) return false;
    const std::string stem = vids + "/brief" + std::to_string(number);
    return write_file(stem + ".qvd", writer.bytes) && write_file(stem + ".vag", vag);
}

// --- The radio calls and themes -----------------------------------------------------

// The theme stands in as the given track until a theme of its own is there.
bool keep_theme(const std::string& root, int number, const char* stand_in) {
    namespace fs = std::filesystem;
    std::string from = root + "/" + stand_in;
    for (char& ch : from)
        if (ch == '\\') ch = '/';
    const fs::path theme = fs::path(root) / "data" / "sounds" / ("theme" + std::to_string(number) + ".vag");
    std::error_code ec;
    if (fs::exists(theme, ec)) return true;
    fs::copy_file(from, theme, ec);
    return !ec;
}

// The in-mission help page (the menu sheet's HELP, or H): how to play with
// the mouse and the keys, and back to the battle.
constexpr const char HELP_PAGE[] =
    "; How to play: the menu sheet's HELP over the mission.\r\n"
    "ENABLE_E\r\n"
    "BACKGROUND 1 6 10 18\r\n"
    "FONTSET 4 255 205 90\r\n"
    "TEXTFILE mnd\\helpmain.qwt 40 60\r\n"
    "!back\r\n"
    "TRANSPARENT_IMAGE -mnd\\plate.tga 220 500 0 0 0\r\n"
    "HIGHLIGHT_IMAGE back -mnd\\plateh.tga\r\n"
    "GOTOLINK back leave\r\n"
    "TEXTSTART\r\n"
    "BACK TO THE BATTLE\r\n"
    "TEXTEND label 240 526\r\n"
    "WAIT_FOREVER\r\n"
    "!leave\r\n"
    "ENDALL\r\n";

constexpr const char HELP_TEXT[] =
    "HOW TO PLAY\\n\r\n"
    "\\n\r\n"
    "Select: click a unit of yours, or drag a box round\\n\r\n"
    "several. Ctrl and a click adds or removes one.\\n\r\n"
    "Move: click open ground. Shift queues the order.\\n\r\n"
    "Attack: click an enemy, or press A and click it.\\n\r\n"
    "The panel at the lower right shows the orders\\n\r\n"
    "of what is selected; each has its letter key.\\n\r\n"
    "Look around: the arrow keys, the screen edges, or\\n\r\n"
    "Alt with the right button held. The mini-map\\n\r\n"
    "moves the view with a right press.\\n\r\n"
    "Build and train: select the engineers or a\\n\r\n"
    "producer and pick from its list beside the panel.\\n\r\n"
    "\\n\r\n"
    "F1 pauses and shows the objectives.\\n\r\n"
    "Esc asks whether to stand down.\r\n";

}  // namespace

int demo_write_campaign_briefings(const std::string& root) {
    const std::string pages = demo_make_folder(root, "data/mnc/mnd");
    const std::string voices = demo_make_folder(root, "data/mnc/mnd/sounds");
    const std::string vids = demo_make_folder(root, "vids");
    if (pages.empty() || voices.empty() || vids.empty()) return 0;
    if (!demo_write_text_file(pages + "/helpmain.dmt", HELP_PAGE) ||
        !demo_write_text_file(pages + "/helpmain.qwt", HELP_TEXT))
        return 0;
    u32 seed = 41;
    for (const Briefing& b : briefings) {
        const std::string stem = "/brief" + std::to_string(b.number);
        if (!demo_write_text_file(pages + stem + ".dmt", briefing_page(b)) ||
            !demo_write_text_file(pages + stem + ".qwt", b.text) ||
            !demo_write_sound_file(voices + stem + ".vag", SOUND_RATE, demo_sound::radio_call(7 + b.number % 3, 165.0, seed++)) ||
            !write_video(vids, b.number) || !keep_theme(root, b.number, b.stand_in))
            return 0;
    }
    return 1;
}
