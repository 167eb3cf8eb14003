/*
 * Runs the multiplayer lobby, one call per frame, until the game starts or the player leaves. Each
 * frame pumps input, services the network, performs the host's periodic work, then draws the
 * screen and handles clicks in the same pass, so a widget's drawing and its input sit together.
 * The widgets write straight into the shared player tables and net_lobby; a raised changed flag
 * makes the frame send the result once. net_begin_lobby must reset that state before the first
 * frame, and the images must be loaded for the pictures to appear. After the start,
 * net_load_player_resources reads each player's camouflage and definitions.
 */
#include "net/lobby.h"

#include <cstdio>
#include <cstring>

#include "host/clock.h"
#include "host/keys.h"
#include "map/mission_load.h"
#include "map/res_reader.h"
#include "media/blit.h"
#include "media/draw_target.h"
#include "media/font.h"
#include "media/image.h"
#include "media/sound_fx.h"
#include "net/chat.h"
#include "net/lockstep.h"
#include "net/map_list.h"
#include "net/net_message.h"
#include "net/net_screens.h"
#include "net/net_state.h"
#include "platform/display.h"
#include "platform/input.h"
#include "platform/translate.h"
#include "script/roe.h"
#include "ui/modal_frame.h"

// Shared by all parts of the frame: the ready countdown, the pending name entry, the changed flag
// and the times of the last periodic sends. It holds nothing that outlives a lobby, because
// net_begin_lobby replaces it whole.
NetLobbyState net_lobby = {};

namespace {

const char* const HOST_BACKGROUND = "data\\tgas\\servrbck.tga";
const char* const CLIENT_BACKGROUND = "data\\tgas\\clientbk.tga";
const char* const image_files[NET_LOBBY_IMAGE_SLOTS] = {
    "data\\buttons\\usdown.tga",   "data\\buttons\\iladown.tga",  "data\\buttons\\gmready.tga",
    "data\\buttons\\backdown.tga", "data\\buttons\\usover.tga",   "data\\buttons\\ilaover.tga",
    "data\\buttons\\gameover.tga", "data\\buttons\\backover.tga", "data\\tgas\\unitslid.tga",
    "data\\tgas\\splysld.tga",
};
ImageRecord background;
ImageRecord images[NET_LOBBY_IMAGE_SLOTS];

// How often the lobby tells the others it is alive, probes a link, and hands
// out everybody's address.
constexpr u32 TICK_REPORT_MS = 1000;
constexpr u32 PROBE_MS = 1000;
constexpr u32 ADDRESS_MS = 3000;
// The chat line takes keys this many times a frame, so fast typing keeps up.
constexpr i32 CHAT_PASSES = 3;

// The host's own line drops its number while the rates are showing, because there is no link to
// himself to measure.
constexpr i32 LINE_FONT = 10, ADDRESS_FONT = 12, LINK_FONT = 4;
// The host sees the link rates instead of the ratings for 15 of every 32 frames.
constexpr i32 RATE_PERIOD = 32, RATE_FRAMES = 15;
constexpr i32 LINE_H = 12;

struct Rgb {
    i32 r, g, b;
};
constexpr Rgb OWN_WAITING = {220, 60, 60}, OWN_READY = {180, 220, 40};
constexpr Rgb OTHER_WAITING = {220, 220, 220}, OTHER_READY = {40, 220, 40};
constexpr Rgb NAME_ENTRY = {220, 160, 160};
constexpr Rgb ADDRESS_TEXT = {200, 190, 60};
constexpr Rgb LINK_TEXT = {232, 200, 60};

// The camouflage thumbnails: a frame round each, the own one framed, one
// another player wears tinted red; the rest darkened.
constexpr i32 THUMB_X = 544, THUMB_STEP = 39, THUMB_SIZE = 32;
constexpr i32 THUMB_Y_PAGED = 411, THUMB_Y_SHORT = 413;
constexpr Rgb OWN_FRAME = {31, 6, 6}, TAKEN_FRAME = {31, 2, 2}, HOVER_FRAME = {0, 12, 21};
constexpr Rgb TAKEN_TINT = {8, -10, -10};
constexpr i32 UNCHOSEN_TINT = -8;

// The record's side word: 0 is U.S., anything else I.L.A.
constexpr i32 SIDE_US = 0, SIDE_ILA = 1;

// A result of NET_MAX_PLAYERS means this machine has no row in the table, so compare against that
// before using the result as an index.
i32 own_slot() { return net_player_slot_of(net_local_player_id); }
bool occupied(i32 s) { return net_player_id_table[s] != 0; }
i32 occupied_count() {
    i32 n = 0;
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) n += occupied(s) ? 1 : 0;
    return n;
}

// A picture that did not load has no pixels and gives nullptr here; draw then skips it, so a
// missing image file costs only its picture.
Image* picture(i32 which) { return images[which].image.pixels ? &images[which].image : nullptr; }
void draw(i32 which, i32 x, i32 y) {
    if (Image* p = picture(which)) img_blit_keyed(p, x, y);
}
bool mouse_over_button(i32 over, i32 down, i32 x, i32 y) {
    return ui_mouse_over_button(images[over], images[down], x, y, NET_LOBBY_BUTTON_W, NET_LOBBY_BUTTON_H);
}
bool left_clicked() { return (mouse_buttons_pressed & MOUSE_LEFT) != 0; }

// The host tells everybody the whole table; a client tells the host his own record.
void tell_others() {
    if (net_state == NET_STATE_HOST) net_send_player_table();
    else net_send_own_player_record();
    net_flush_send_queue_now();
}

void select_font(i32 font, const Rgb& c) { img_select_font(font, c.r, c.g, c.b); }

const char* side_name(i32 side) { return plat_translate_text(side == SIDE_US ? "U.S. Forces" : "I.L.A. Forces", 0); }

// Only the low 24 bits are the rating; the top byte is masked off. The lines show it in
// hundredths: 0x010004D2 gives 1234, printed as 12.3.
i32 rating_of(const NetPlayerRecord& r) { return r.version_rating & 0xFFFFFF; }

// One player's line; `figure` < 0 leaves the number off.
void player_line(char* out, size_t size, i32 slot, f64 figure, bool with_figure) {
    const NetPlayerRecord& r = net_player_table[slot];
    // The flag alone decides whether the number is printed; the value of figure is not looked at
    // otherwise.
    if (with_figure)
        std::snprintf(out, size, "%s as %s, %02.1f", net_player_name_table[slot], side_name(r.side), figure);
    else
        std::snprintf(out, size, "%s as %s", net_player_name_table[slot], side_name(r.side));
}

void run_player_lines(i32 start) {
    const i32 own = own_slot();
    // Frames 32 to 46 show rates and 47 to 63 show ratings, then the cycle repeats. It counts
    // drawn frames, not time.
    const bool showing_rates = net_state == NET_STATE_HOST && net_lobby.frame % RATE_PERIOD < RATE_FRAMES;
    char line[NET_PLAYER_NAME_SIZE + 64];
    // Fonts, colours and shadow are global text state, so it is put back at the end; otherwise the
    // shadow set here would leak into whatever text is drawn next.
    const TextState saved_text = text_state;
    img_set_text_shadow(0, 0, 0);
    if (own < NET_MAX_PLAYERS) {
        const NetPlayerRecord& r = net_player_table[own];
        player_line(line, sizeof line, own, rating_of(r) / 100.0, !showing_rates);
        select_font(LINE_FONT, r.state >= NET_PLAYER_READY ? OWN_READY : OWN_WAITING);
        // The line answers over at least the entry that replaces it.
        const i32 w = img_text_width(line) > NET_LOBBY_NAME_W ? img_text_width(line) : NET_LOBBY_NAME_W;
        if (!start && plat_mouse_in_rect(NET_LOBBY_LINE_X, NET_LOBBY_OWN_LINE_Y, NET_LOBBY_LINE_X + w,
                                         NET_LOBBY_OWN_LINE_Y + LINE_H) &&
            left_clicked()) {
            // Only a request is recorded here. The entry itself runs after the frame has been
            // presented, and only while no countdown is running.
            net_lobby.edit_request = 1;
            net_lobby.edit_x = NET_LOBBY_LINE_X;
            net_lobby.edit_y = NET_LOBBY_OWN_LINE_Y;
            net_lobby.edit_slot = own;
        }
        // Left undrawn once the entry has been asked for, so the old name does not show beneath
        // the field that takes its place.
        if (!net_lobby.edit_request) img_draw_text(line, NET_LOBBY_LINE_X, NET_LOBBY_OWN_LINE_Y);
    }
    i32 y = NET_LOBBY_OTHER_LINE_Y;
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
        if (s == own || !occupied(s)) continue;
        const NetPlayerRecord& r = net_player_table[s];
        // The rate is divided by 1024 and the rating by 100, so a rate of 2048 reads 2.0 and a
        // rating of 1234 reads 12.3.
        const f64 figure = showing_rates ? net_link_rate_table[s] / 1024.0 : rating_of(r) / 100.0;
        player_line(line, sizeof line, s, figure, true);
        select_font(LINE_FONT, r.state >= NET_PLAYER_READY ? OTHER_READY : OTHER_WAITING);
        img_draw_text(line, NET_LOBBY_LINE_X, y);
        y += NET_LOBBY_LINE_STEP;
    }
    text_state = saved_text;
}

void run_side_button(i32 side, i32 y, i32 down, i32 over, i32 start) {
    const i32 own = own_slot();
    if (own >= NET_MAX_PLAYERS) return;
    i32& own_side = net_player_table[own].side;
    // Compares both as U.S. or not, so any nonzero side word in the record lights the I.L.A.
    // button. The chosen side shows its pressed picture and takes no click.
    if ((own_side != SIDE_US) == (side != SIDE_US)) {
        draw(down, NET_LOBBY_US_X, y);
        return;
    }
    if (start || !mouse_over_button(over, down, NET_LOBBY_US_X, y)) return;
    draw(over, NET_LOBBY_US_X, y);
    if (left_clicked()) {
        snd_play_centred(SFX_VIDGROW);
        own_side = side;
        net_lobby.changed = 1;
    }
}

// The slot of another player who wears the pattern; NET_MAX_PLAYERS when none does.
i32 wearer_besides(i32 own, i32 index) {
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s)
        if (s != own && occupied(s) && net_player_table[s].camouflage == index) return s;
    return NET_MAX_PLAYERS;
}

// Fills a 34 by 34 square starting one pixel up and left of the thumbnail. It has to come before
// the pattern, which then covers all but a one-pixel border.
void frame_thumb(i32 x, i32 y, const Rgb& c) { img_fill_rect(x - 1, y - 1, THUMB_SIZE + 2, THUMB_SIZE + 2, img_pixel(c.r, c.g, c.b)); }

void run_camouflage_choices(i32 start) {
    const i32 own = own_slot();
    if (own >= NET_MAX_PLAYERS) return;
    NetCamouflageList& C = net_camouflage;
    i32& own_choice = net_player_table[own].camouflage;
    const i32 y = C.count > NET_CAMOUFLAGE_SHOWN ? THUMB_Y_PAGED : THUMB_Y_SHORT;
    for (i32 d = 0; d < NET_CAMOUFLAGE_SHOWN; ++d) {
        // The shown places are a window on the list: with scroll 3, place 2 is pattern 5, at x 544
        // + 39 * 2 = 622. The loop stops at the end of a short list.
        const i32 index = C.scroll + d;
        if (index < 0 || index >= C.count) break;
        Image* pattern = C.pattern[index].image.pixels ? &C.pattern[index].image : nullptr;
        const i32 x = THUMB_X + THUMB_STEP * d;
        const bool hovered = plat_mouse_in_rect(x, y, x + THUMB_SIZE - 1, y + THUMB_SIZE - 1) != 0;
        // Tested before the own choice, so if two records name the same pattern it shows as taken
        // even to its wearer, who can still click a free one.
        if (wearer_besides(own, index) < NET_MAX_PLAYERS) {
            // Two players never wear the same pattern: this one cannot be taken.
            frame_thumb(x, y, TAKEN_FRAME);
            if (pattern) img_blit_scaled(pattern, x, y, THUMB_SIZE, THUMB_SIZE);
            img_tint_rect(x, y, THUMB_SIZE, THUMB_SIZE, TAKEN_TINT.r, TAKEN_TINT.g, TAKEN_TINT.b);
        } else if (own_choice == index) {
            frame_thumb(x, y, OWN_FRAME);
            if (pattern) img_blit_scaled(pattern, x, y, THUMB_SIZE, THUMB_SIZE);
        } else if (hovered && !start) {
            frame_thumb(x, y, HOVER_FRAME);
            if (pattern) img_blit_scaled(pattern, x, y, THUMB_SIZE, THUMB_SIZE);
            if (left_clicked()) {
                snd_play_centred(SFX_VIDGROW);
                own_choice = index;
                net_lobby.changed = 1;
            }
        } else {
            if (pattern) img_blit_scaled(pattern, x, y, THUMB_SIZE, THUMB_SIZE);
            img_tint_rect(x, y, THUMB_SIZE, THUMB_SIZE, UNCHOSEN_TINT, UNCHOSEN_TINT, UNCHOSEN_TINT);
        }
    }
    net_draw_list_scroll_arrows();
}

void draw_address_line() {
    const i32 own = own_slot();
    char line[NET_PLAYER_ADDRESS_SIZE + 64];
    std::snprintf(line, sizeof line, "(IP #: %s)   F1 = %s", own < NET_MAX_PLAYERS ? net_player_address_table[own] : "",
                  plat_translate_text("Game Options.", 0));
    const TextState saved_text = text_state;
    select_font(ADDRESS_FONT, ADDRESS_TEXT);
    img_draw_text(line, NET_LOBBY_ADDRESS_X, NET_LOBBY_ADDRESS_Y);
    text_state = saved_text;
}

// The map the host's record names, shown, and chosen on the host. A client
// only shows it: the host's choice is the game's, even when this machine's
// list lacks that map (it would otherwise start another mission).
void run_map_list() {
    const i32 host_slot = net_player_slot_of(net_host_player_id);
    // The host's record is the source; net_host_mission stands in while the host has no row in the
    // table.
    const i32 before = host_slot < NET_MAX_PLAYERS ? net_player_table[host_slot].mission : net_host_mission;
    net_select_map_number(before);
    net_draw_map_list(NET_LOBBY_MAP_LIST_X, NET_LOBBY_MAP_LIST_Y);
    if (net_state != NET_STATE_HOST) return;
    const i32 now = net_selected_map_number();
    // Read back after the list has run, since drawing it also handles the choice. Both the global
    // and the host's record are updated, so the next frame selects the same map again.
    net_host_mission = now;
    if (host_slot < NET_MAX_PLAYERS) net_player_table[host_slot].mission = now;
    if (now != before) net_lobby.changed = 1;
}

// --- The loop's parts ---

void run_screen_hook(void (*hook)()) {
    if (hook) hook();
}

void service_network() {
    const u32 now = host_tick_ms();
    net_receive_messages();
    net_resend_unacknowledged();
    if (net_state == NET_STATE_HOST) {
        net_refresh_player_list();
        net_flush_send_queue();
    }
    if (net_state == NET_STATE_OFF) return;
    // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFF00 to
    // 0x300 it gives 0x400, or 1024 ms, and the report goes out.
    if (now - net_lobby.tick_report_ms >= TICK_REPORT_MS) {
        net_lobby.tick_report_ms = now;
        net_send_tick_report(1);
        net_flush_send_queue_now();
    }
    net_check_player_timeouts_quiet();
    const i32 own = own_slot();
    // Refreshed on every pass, so whichever record or table is sent next carries the current
    // value.
    if (own < NET_MAX_PLAYERS) net_player_table[own].version_rating = net_own_version_rating();
}

// The host keeps measuring the links, one player a second in turn, and
// keeps everybody's address book up to date: whoever takes over from him
// needs both. A client that took over after a host left does the same, but
// the session's name server stays with the machine that created it, so from
// then on nobody new can join.
void run_host_duties() {
    if (net_state != NET_STATE_HOST) return;
    const u32 now = host_tick_ms();
    const i32 own = own_slot();
    if (now - net_lobby.probe_ms >= PROBE_MS) {
        net_lobby.probe_ms = now;
        // Starts one past the slot probed last and stops at the first other player, so all get
        // their turn. With players in slots 0, 1 and 3, the host in 0 and slot 1 probed last, slot
        // 2 is skipped and slot 3 is probed. With nobody else present, nothing is sent.
        for (i32 k = 1; k <= NET_MAX_PLAYERS; ++k) {
            const i32 s = (net_lobby.probe_slot + k) % NET_MAX_PLAYERS;
            if (s == own || !occupied(s)) continue;
            net_lobby.probe_slot = s;
            net_send_link_probe(0, s);
            break;
        }
    }
    if (now - net_lobby.address_ms >= ADDRESS_MS) {
        net_lobby.address_ms = now;
        // The addresses are read again before the send, so the list that goes out is the current
        // one.
        for (i32 s = 0; s < NET_MAX_PLAYERS; ++s)
            if (occupied(s)) net_read_player_address(net_player_id_table[s]);
        net_send_player_addresses();
    }
}

// The ready button and the countdown behind it.
void run_ready_button() {
    const i32 own = own_slot();
    NetLobbyState& L = net_lobby;
    const bool own_ready = own < NET_MAX_PLAYERS && net_player_table[own].state >= NET_PLAYER_READY;
    // Taken before the count is lowered, so the button still shows pressed on the frame in which
    // the countdown runs out.
    const bool counting = L.countdown > 0;
    if (counting || own_ready) draw(NET_LOBBY_READY_DOWN, NET_LOBBY_READY_X, NET_LOBBY_READY_Y);
    if (counting) {
        if (occupied_count() < 2) {
            L.countdown = 0;
        } else if (net_all_players_ready()) {
            if (--L.countdown == 0) L.start = 1;
        }
    }
    // Once the start is set the button no longer answers, so nobody can withdraw from a game that
    // is already beginning.
    if (L.start || own >= NET_MAX_PLAYERS) return;
    // A host alone has nobody to play: the button does nothing for him.
    if (net_state == NET_STATE_HOST && occupied_count() < 2) {
        L.countdown = 0;
        return;
    }
    if (!mouse_over_button(NET_LOBBY_READY_OVER, NET_LOBBY_READY_DOWN, NET_LOBBY_READY_X, NET_LOBBY_READY_Y)) return;
    if (L.countdown == 0) draw(NET_LOBBY_READY_OVER, NET_LOBBY_READY_X, NET_LOBBY_READY_Y);
    if (!left_clicked()) return;
    net_play_selection_sound();
    // The running countdown, not the record's state, decides what a click means: the first click
    // readies the player and starts the count, a second one during the count takes both back.
    if (L.countdown == 0) {
        L.countdown = NET_LOBBY_COUNTDOWN;
        net_player_table[own].state = NET_PLAYER_READY;
    } else {
        L.countdown = 0;
        net_player_table[own].state = NET_PLAYER_JOINED;
    }
    tell_others();
}

// 1 when the exit was clicked: its pressed picture is shown first.
bool run_exit_button() {
    if (!mouse_over_button(NET_LOBBY_EXIT_OVER, NET_LOBBY_EXIT_DOWN, NET_LOBBY_EXIT_X, NET_LOBBY_EXIT_Y)) return false;
    if (!left_clicked()) {
        draw(NET_LOBBY_EXIT_OVER, NET_LOBBY_EXIT_X, NET_LOBBY_EXIT_Y);
        return false;
    }
    draw(NET_LOBBY_EXIT_DOWN, NET_LOBBY_EXIT_X, NET_LOBBY_EXIT_Y);
    // Presented here because the caller returns on a true result before it reaches its own
    // present; the pressed picture would otherwise not be seen.
    plat_present_frame();
    return true;
}

void run_name_entry() {
    const i32 slot = net_lobby.edit_slot;
    if (!net_screen_hooks.edit_text_line || slot < 0 || slot >= NET_MAX_PLAYERS) return;
    char entry[NET_LOBBY_NAME_SIZE];
    // The entry works on a copy, so a refused edit leaves the name in the table as it was.
    std::snprintf(entry, sizeof entry, "%s", net_player_name_table[slot]);
    const TextState saved_text = text_state;
    select_font(LINE_FONT, NAME_ENTRY);
    const char* typed = net_screen_hooks.edit_text_line(net_lobby.edit_x, net_lobby.edit_y, NET_LOBBY_NAME_W,
                                                        NET_LOBBY_NAME_H, entry, NET_LOBBY_NAME_SIZE);
    text_state = saved_text;
    // The cast matters: with a signed char, accented letters above 127 would be negative and be
    // refused like a blank. A name that is empty or starts with a space or control character is
    // dropped.
    if (!typed || static_cast<u8>(typed[0]) <= ' ') return;
    std::snprintf(net_player_name_table[slot], NET_PLAYER_NAME_SIZE, "%.*s", NET_LOBBY_NAME_SIZE - 1, typed);
    net_send_player_name(slot);
    net_flush_send_queue_now();
    // The session carries the host's name, so it is renamed along with him.
    if (net_state == NET_STATE_HOST) net_rename_session(net_player_name_table[slot]);
}

bool start_reached() {
    const NetLobbyState& L = net_lobby;
    if (!L.start || L.edit_request) return false;
    // The host goes as soon as his countdown ends; a client also waits until his own record says
    // started, and stays in the lobby until then.
    if (net_state == NET_STATE_HOST) return true;
    const i32 own = own_slot();
    return own < NET_MAX_PLAYERS && net_player_table[own].state == NET_PLAYER_STARTED;
}

}  // namespace

void net_load_lobby_images() {
    // Frees the old set first, so loading again does not leak the pictures. The background depends
    // on the role held at this moment; a client that takes over as host later keeps his until the
    // next load.
    net_free_lobby_images();
    const char* back = net_state == NET_STATE_HOST ? HOST_BACKGROUND : CLIENT_BACKGROUND;
    if (img_image_exists(back)) ui_load_image_record(&background, back);
    for (i32 i = 0; i < NET_LOBBY_IMAGE_SLOTS; ++i)
        if (image_files[i] && img_image_exists(image_files[i])) ui_load_image_record(&images[i], image_files[i]);
}

void net_free_lobby_images() {
    if (background.image.pixels) ui_free_image_record(&background);
    for (ImageRecord& r : images)
        if (r.image.pixels) ui_free_image_record(&r);
    net_free_list_scroll_arrows();
}

// States above NET_PLAYER_READY count as ready too. An empty table also gives 1, which is why the
// countdown checks for at least two players before asking.
i32 net_all_players_ready() {
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s)
        if (occupied(s) && net_player_table[s].state < NET_PLAYER_READY) return 0;
    return 1;
}

void net_draw_lobby_screen(i32 start) {
    ++net_lobby.frame;
    run_map_list();
    if (roe_run_panel(NET_LOBBY_RULES_X, NET_LOBBY_RULES_Y) && net_state == NET_STATE_HOST) roe_send_rules();
    run_player_lines(start);
    run_side_button(SIDE_US, NET_LOBBY_US_Y, NET_LOBBY_US_DOWN, NET_LOBBY_US_OVER, start);
    run_side_button(SIDE_ILA, NET_LOBBY_ILA_Y, NET_LOBBY_ILA_DOWN, NET_LOBBY_ILA_OVER, start);
    run_camouflage_choices(start);
    draw_address_line();
    // The map, side and camouflage parts only raise the flag, so several changes in one frame go
    // out as one message. The rules panel sends its own.
    if (net_lobby.changed) {
        net_lobby.changed = 0;
        tell_others();
    }
}

void net_draw_link_speed_setting(i32 x, i32 y) {
    // Must come before the table lookups below, which use the value as an index.
    if (net_link_speed < 0 || net_link_speed >= NET_LINK_SPEEDS) net_link_speed = 0;
    if (net_state == NET_STATE_HOST && plat_mouse_held_in_rect(x + 10, y + 8, x + 108, y + 32, MOUSE_LEFT)) {
        // Works while the button is held, so the knob can be dragged. The result is clamped to the
        // table, and only a new choice is sent, which keeps a held button from sending every
        // frame.
        i32 choice = (mouse_x - x + 19) / NET_LINK_SPEED_STEP;
        choice = choice < 0 ? 0 : choice >= NET_LINK_SPEEDS ? NET_LINK_SPEEDS - 1 : choice;
        if (choice != net_link_speed) {
            net_link_speed = choice;
            net_package_limit = NET_LINK_SPEED_LIMITS[choice];
            tell_others();
        }
    }
    draw(NET_LOBBY_LINK_BAR, x, y);
    // Set again on each frame, so the limit follows net_link_speed on clients as well, who cannot
    // move the knob.
    net_package_limit = NET_LINK_SPEED_LIMITS[net_link_speed];
    char text[64];
    std::snprintf(text, sizeof text, "%s = %d", plat_translate_text(NET_LINK_SPEED_NAMES[net_link_speed], 0),
                  net_package_limit);
    const TextState saved_text = text_state;
    select_font(LINK_FONT, LINK_TEXT);
    img_set_text_smoothing(1);
    img_set_text_shadow(1, 1, 1);
    img_draw_text(text, x + 6, y + 38);
    text_state = saved_text;
    draw(NET_LOBBY_LINK_KNOB, x + NET_LINK_SPEED_STEP * net_link_speed + 2, y + 7);
}

void net_begin_lobby() {
    const u32 now = host_tick_ms();
    net_lobby = NetLobbyState{};
    // Counting from now makes the first report and probe wait a full second and the first address
    // list three, instead of all going out on the first frame.
    net_lobby.tick_report_ms = net_lobby.probe_ms = net_lobby.address_ms = now;
    net_lobby.edit_slot = -1;
    net_camouflage.scroll = 0;
    net_camouflage.frame = 0;
}

// STAY asks for another call. The start is checked before anything else, so the frame that sets it
// is still drawn in full and START is returned by a later call.
NetLobbyOutcome net_run_lobby_frame() {
    NetLobbyState& L = net_lobby;
    if (L.frame > 0 && start_reached()) return NetLobbyOutcome::START;
    L.edit_request = 0;
    plat_pump_frame();
    service_network();
    // Servicing the network can end the session, so this is checked before anything is drawn or
    // sent.
    if (net_state == NET_STATE_OFF) return NetLobbyOutcome::LEAVE;
    run_host_duties();

    plat_clear_frame_buffer();
    if (background.image.pixels) img_blit(&background.image, 0, 0);
    for (i32 pass = 0; pass < CHAT_PASSES; ++pass) net_chat_input_line(0, 1);
    run_ready_button();
    net_draw_lobby_screen(L.start);
    net_draw_link_speed_setting(NET_LINK_SPEED_X, NET_LINK_SPEED_Y);
    run_screen_hook(net_screen_hooks.menu_music);
    net_chat_input_line(1, 0);
    if (!L.start && run_exit_button()) return NetLobbyOutcome::EXIT;
    plat_present_frame();

    // The settings screen and the name entry stay closed during the countdown and after the start.
    // Escape below has no such condition and leaves at any time.
    const bool may_change = !L.start && L.countdown == 0;
    if (may_change && plat_key_down(VK_F1)) run_screen_hook(net_screen_hooks.settings_screen);
    if (may_change && L.edit_request) {
        run_name_entry();
        L.edit_request = 0;
    }
    if (plat_key_down(VK_ESCAPE)) return NetLobbyOutcome::LEAVE;
    return NetLobbyOutcome::STAY;
}

void net_load_player_resources() {
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
        if (!occupied(s)) continue;
        const NetPlayerRecord& r = net_player_table[s];
        net_wear_camouflage(s, net_camouflage_worn(r.camouflage));
        // Each player's own copies of the mission's definitions, read as his side.
        local_player_slot = s + 1;
        res_loading_side = r.side != SIDE_US ? 1 : 0;
        def_parse_file(current_mission_path, 0);
    }
    // Both go back to 0 after the last player, so later loads do not run under his slot and side.
    local_player_slot = 0;
    res_loading_side = 0;
}
