// The chat line: what the players type to each other in the lobby and during
// play, the taunts they send as numbers, and the box the lines are read in.
#include "net/chat.h"

#include <cstdio>
#include <cstring>

#include "host/keys.h"
#include "media/blit.h"
#include "media/font.h"
#include "media/sound_fx.h"
#include "net/net_message.h"
#include "net/session.h"
#include "platform/input.h"
#include "sim/mission_state.h"
#include "sim/sim_step.h"

// A ring: next is the place the following line goes to, and an empty text marks a place not yet
// used.
NetChatLineList net_chat_line_list;
// In a game, 1 while the entry line is shown and takes keys. Enter or an arriving line sets it;
// Enter on an empty entry clears it.
i32 net_chat_open = 0;
i32 net_chat_new_line = 0;
i32 net_chat_in_game = 0;
// The text includes the line breaks that wrapping put in, and length counts them too.
NetChatEntry net_chat_entry;
i32 net_chat_name_colours[NET_MAX_PLAYERS][3];

namespace {

// The keys that type, and what they type without and with Shift. The digits
// run 0 to 9 as their key codes do, so Shift gives ")" for 0 and "!" for 1.
constexpr i32 CHAT_KEY_COUNT = 48;
// This table and the two strings below run in parallel, so a key added to one needs its character
// at the same place in the others. Place 27 is the key '1', which types '1' or, with Shift, '!'.
constexpr u8 CHAT_KEYS[CHAT_KEY_COUNT] = {
    'A',      'B',      'C',      'D',          'E',           'F',          'G',         'H',
    'I',      'J',      'K',      'L',          'M',           'N',          'O',         'P',
    'Q',      'R',      'S',      'T',          'U',           'V',          'W',         'X',
    'Y',      'Z',      '0',      '1',          '2',           '3',          '4',         '5',
    '6',      '7',      '8',      '9',          VK_SPACE,      VK_OEM_MINUS, VK_OEM_PLUS, VK_OEM_4,
    VK_OEM_6, VK_OEM_1, VK_OEM_7, VK_OEM_COMMA, VK_OEM_PERIOD, VK_OEM_2,     VK_OEM_3,    VK_OEM_5,
};
constexpr char CHAT_PLAIN[CHAT_KEY_COUNT + 1] = "abcdefghijklmnopqrstuvwxyz0123456789 -=[];',./`\\";
constexpr char CHAT_SHIFTED[CHAT_KEY_COUNT + 1] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ)!@#$%^&*( _+{}:\"<>?`\\";

constexpr i32 START_COLOURS[NET_MAX_PLAYERS][3] = {{120, 40, 250}, {240, 50, 50}, {220, 190, 0}, {0, 240, 0}};
constexpr i32 PUBLIC_COLOUR[3] = {0, 99, 172};
constexpr i32 PRIVATE_COLOUR[3] = {222, 240, 40};
constexpr i32 CHAT_FONT = 10;

constexpr NetChatBox LOBBY_BOX = {24, 374, 533, 163, 9, 30};
// Over the game the box is centred on the view, under the menu bar.
constexpr i32 GAME_BOX_LEFT = 286, GAME_BOX_ABOVE = 260, GAME_BOX_WIDTH = 533, GAME_BOX_HEIGHT = 82;
constexpr i32 GAME_BOX_LINES = 5, GAME_BOX_WRAP = 40;
constexpr i32 GAME_BOX_DARKEN = 16;

constexpr i32 TEXT_INSET = 10;      // from the box's left edge
constexpr i32 LINE_STEP = 10;       // pixels per drawn line
constexpr i32 PREFIX_GAP = 20;      // between the name part and the text
constexpr i32 ENTRY_MAX_LINES = 4;  // the entry stops taking keys at this many lines
constexpr i32 ENTRY_ROOM = 12;      // characters kept free below three full lines

// Taunts play below the effect level at the sender; numbers stop there.
constexpr i32 TAUNT_QUIETER = 2000;
// The limit itself is refused, so 998 is the highest number that names a taunt.
constexpr i32 TAUNT_NUMBER_LIMIT = 999;
constexpr i32 RADIO_TAUNT_BASE = 2000;
constexpr i32 SHORT_TAUNT_LENGTH = 4;
// A name in angle brackets is looked up only this long.
constexpr i32 PRIVATE_NAME_MAX = NET_PLAYER_NAME_SIZE - 1;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The number at the start of the text; TAUNT_NUMBER_LIMIT or more once it is
// that large, however many digits follow.
i32 leading_number(const char* text) {
    // Stopping at the limit also keeps the sum small: it cannot pass 998 * 10 + 9, so a long run
    // of digits does not overflow.
    i32 n = 0;
    for (; is_digit(*text); ++text) {
        n = n * 10 + (*text - '0');
        if (n >= TAUNT_NUMBER_LIMIT) return TAUNT_NUMBER_LIMIT;
    }
    return n;
}

// "R12" names radio message 2012.
bool radio_taunt(const char* text, i32* number) {
    // A digit must follow the letter, so "Ready" stays ordinary text.
    if ((text[0] != 'R' && text[0] != 'r') || !is_digit(text[1])) return false;
    const i32 n = leading_number(text + 1);
    if (n >= TAUNT_NUMBER_LIMIT) return false;
    *number = RADIO_TAUNT_BASE + n;
    return true;
}

bool numbered_taunt(const char* text, i32* number) {
    if (!is_digit(text[0])) return false;
    const i32 n = leading_number(text);
    if (n >= TAUNT_NUMBER_LIMIT) return false;
    *number = n;
    return true;
}

i32 own_slot() { return net_player_slot_of(net_local_player_id); }

// Null when the id has no slot in the player table; callers must test for it.
const char* name_of(i32 player_id) {
    const i32 slot = net_player_slot_of(player_id);
    return slot < NET_MAX_PLAYERS ? net_player_name_table[slot] : nullptr;
}

void store_line(const char* text, i32 sender_id, i32 target_id) {
    NetChatLineList& ring = net_chat_line_list;
    // Puts an index outside the ring back to 0 before it is used for writing.
    if (ring.next < 0 || ring.next >= NET_CHAT_LINES) ring.next = 0;
    std::snprintf(ring.text[ring.next], NET_CHAT_LINE_SIZE, "%s", text ? text : "");
    ring.sender_id[ring.next] = sender_id;
    ring.target_id[ring.next] = target_id;
    ring.next = (ring.next + 1) % NET_CHAT_LINES;
}

void clear_entry() {
    net_chat_entry.text[0] = '\0';
    net_chat_entry.length = 0;
    net_chat_entry.lines = 1;
}

// The length is measured after the copy, so it is right even when the text was cut to fit. The
// line count is left alone: callers set it.
void set_entry(const std::string& text) {
    std::snprintf(net_chat_entry.text, NET_CHAT_LINE_SIZE, "%s", text.c_str());
    net_chat_entry.length = static_cast<i32>(std::strlen(net_chat_entry.text));
}

// Breaks already in the text are kept, so running this after each key only adds the break the new
// character calls for.
void wrap_entry(i32 width) {
    i32 lines = 1;
    set_entry(net_word_wrap(net_chat_entry.text, net_chat_entry.length, width, 0, &lines));
    net_chat_entry.lines = lines;
}

// Enter: the typed line goes out, to one player when it starts with the
// name of one in angle brackets.
void send_entry() {
    // The breaks belong to this box's width, so they are taken out before the name is looked up
    // and the line is sent. Each reader wraps the line anew when drawing.
    std::string line;
    for (i32 i = 0; i < net_chat_entry.length; ++i)
        if (net_chat_entry.text[i] != TEXT_LINE_BREAK) line += net_chat_entry.text[i];
    if (line[0] == '<') {
        const size_t end = line.find('>');
        // end - 1 is the length of the name: in "<Ann>" the closing bracket is at 4 and the name
        // has 3 characters. When the name matches no player, the line goes to everyone as typed,
        // brackets included.
        if (end != std::string::npos && end - 1 <= static_cast<size_t>(PRIVATE_NAME_MAX)) {
            const std::string name = line.substr(1, end - 1);
            const i32 id = net_player_id_by_name(name.c_str());
            if (id != 0) {
                // "<name> text" reads as text, not " text".
                const char* rest = line.c_str() + end + 1;
                while (*rest == ' ') ++rest;
                net_send_chat_text(rest, nullptr, id);
                return;
            }
        }
    }
    net_send_chat_text(line.c_str(), nullptr, 0);
}

void take_key(i32 vk, const NetChatBox& box) {
    if (vk == VK_BACK) {
        if (net_chat_entry.length == 0) return;
        i32 n = net_chat_entry.length - 1;
        // A break the wrapping put in goes with the character before it.
        if (net_chat_entry.text[n] == TEXT_LINE_BREAK && n > 0) --n;
        net_chat_entry.text[n] = '\0';
        net_chat_entry.length = n;
        wrap_entry(box.wrap_width);
        return;
    }
    // Enter sends a line and leaves the box open for the next one; on an empty entry it closes the
    // box.
    if (vk == VK_RETURN) {
        if (net_chat_entry.length > 0) {
            send_entry();
        } else {
            net_chat_open = 0;
            net_chat_new_line = 0;
        }
        clear_entry();
        plat_clear_keys();
        return;
    }
    // Backspace and Enter are handled above, so a full entry can still be shortened or sent. The
    // limit is 3 * 30 - 12 = 78 characters in the lobby and 3 * 40 - 12 = 108 in a game.
    if (net_chat_entry.length >= 3 * box.wrap_width - ENTRY_ROOM || net_chat_entry.lines >= ENTRY_MAX_LINES)
        return;
    const char c = net_chat_key_char(vk, plat_key_down(VK_SHIFT) != 0);
    if (c == 0) return;
    net_chat_entry.text[net_chat_entry.length++] = c;
    net_chat_entry.text[net_chat_entry.length] = '\0';
    wrap_entry(box.wrap_width);
}

// Tab with a slot's number starts a line to that player. While Tab is held
// the keys are a chord, not typing.
bool private_entry_key() {
    if (!plat_key_down(VK_TAB)) return false;
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
        // Slot 0 answers to the key '1', slot 1 to '2' and so on; slots without a player are
        // skipped.
        if (!plat_key_down(VK_0 + 1 + s) || net_player_id_table[s] == 0) continue;
        char text[NET_CHAT_LINE_SIZE];
        std::snprintf(text, sizeof text, "<%s>", net_player_name_table[s]);
        // Replaces whatever was typed so far. With several number keys held, the highest slot
        // wins.
        set_entry(text);
        net_chat_entry.lines = 1;
    }
    return true;
}

// Looks through the waiting keys without taking them out, so a closed box leaves them for the
// game.
bool enter_waiting() {
    for (i32 i = 0; i < key_ring_count; ++i)
        if (key_ring[(key_ring_read + i) % KEY_RING_SIZE] == static_cast<i32>(VK_RETURN)) return true;
    return false;
}

void select_colour(const i32 (&rgb)[3]) { img_select_font(CHAT_FONT, rgb[0], rgb[1], rgb[2]); }

void draw_box(const NetChatBox& box) {
    // The tint reaches one line step below the box because the entry line is drawn at the box's
    // bottom edge.
    if (net_chat_in_game) img_tint_rect(box.x, box.y, box.width, box.height + LINE_STEP, -GAME_BOX_DARKEN,
                                        -GAME_BOX_DARKEN, -GAME_BOX_DARKEN);
    const i32 x = box.x + TEXT_INSET;
    i32 y = box.y + box.height;
    if (!net_chat_in_game || net_chat_open) {
        std::string shown(net_chat_entry.text, static_cast<size_t>(net_chat_entry.length));
        // The cursor is added before wrapping, so it moves to the next line together with the word
        // it follows.
        shown += '_';
        select_colour(PUBLIC_COLOUR);
        img_draw_text(
            net_word_wrap(shown.c_str(), static_cast<i32>(shown.size()), box.wrap_width, 0, nullptr).c_str(),
            x, y);
    }
    const NetChatLineList& ring = net_chat_line_list;
    // From the newest line back, stacking upwards from the entry. Counting starts at 1, so at most
    // 8 stored lines show in the lobby and 4 in a game.
    for (i32 k = 1; k < box.lines; ++k) {
        // The second modulo brings a negative index back into the ring: with next at 0, k = 1
        // gives -1 and so the last place.
        const i32 at = ((ring.next - k) % NET_CHAT_LINES + NET_CHAT_LINES) % NET_CHAT_LINES;
        if (ring.text[at][0] == '\0') continue;
        i32 lines = 1;
        const std::string text = net_word_wrap(ring.text[at], NET_CHAT_LINE_SIZE, box.wrap_width, 0, &lines);
        // Older lines that would stand above the box are not shown.
        if (y - LINE_STEP * (lines + 1) < box.y) break;
        // In the game box, 82 pixels high, two messages of three lines fit: 82 - 40 and then 52 -
        // 40 stay inside. A third would need 22 - 40 and ends the loop.
        y -= LINE_STEP * lines;
        char prefix[2 * NET_PLAYER_NAME_SIZE + 16];
        net_chat_prefix(ring.sender_id[at], ring.target_id[at], prefix, sizeof prefix);
        i32 text_x = x;
        if (prefix[0] != '\0') {
            // A prefix is made only for a sender found in the player table, so the slot is a valid
            // index into the colours.
            const i32 slot = net_player_slot_of(ring.sender_id[at]);
            select_colour(net_chat_name_colours[slot]);
            text_x = x + img_draw_text(prefix, x, y) + PREFIX_GAP;
        }
        select_colour(ring.target_id[at] != 0 ? PRIVATE_COLOUR : PUBLIC_COLOUR);
        img_draw_text(text.c_str(), text_x, y);
    }
}

}  // namespace

NetChatBox net_chat_box() {
    if (!net_chat_in_game) return LOBBY_BOX;
    // Worked out on each call, so the box follows a change of view size. A view 1024 wide puts the
    // left edge at 512 - 286 = 226.
    return NetChatBox{view_width / 2 - GAME_BOX_LEFT,
                      view_height / 2 - GAME_BOX_ABOVE + hud_offset_y,
                      GAME_BOX_WIDTH,
                      GAME_BOX_HEIGHT,
                      GAME_BOX_LINES,
                      GAME_BOX_WRAP};
}

// Empties the ring and the entry, closes the box and restores the name colours. net_chat_in_game
// keeps its value.
void net_chat_start() {
    net_chat_line_list = NetChatLineList{};
    net_chat_open = 0;
    net_chat_new_line = 0;
    clear_entry();
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s)
        for (i32 c = 0; c < 3; ++c) net_chat_name_colours[s][c] = START_COLOURS[s][c];
}

char net_chat_key_char(i32 vk, bool shift) {
    for (i32 i = 0; i < CHAT_KEY_COUNT; ++i)
        if (CHAT_KEYS[i] == vk) return shift ? CHAT_SHIFTED[i] : CHAT_PLAIN[i];
    return 0;
}

// Copies the text and puts in a break whenever a line is full, moving a word begun at its end down
// whole. "one two three" at width 6 becomes "one ", "two " and "three", and lines gets 3. Breaks
// already in the text are kept and start a new count.
std::string net_word_wrap(const char* text, i32 length, i32 width, i32 indent, i32* lines) {
    std::string out;
    // The indent counts as characters already standing on the first line, which makes that line
    // shorter.
    i32 count = indent > 0 ? indent : 0;
    size_t line_start = 0;
    i32 breaks = 0;
    for (i32 i = 0; text && i < length && text[i] != '\0'; ++i) {
        const char c = text[i];
        if (c == static_cast<char>(TEXT_LINE_BREAK)) {
            out += c;
            count = 0;
            line_start = out.size();
            ++breaks;
            continue;
        }
        if (width > 0 && count >= width) {
            // The last blank of the full line ends it; the word after moves down.
            size_t cut = out.size();
            // The search stays within the current line and skips its first character. When it
            // finds no blank, cut stays at the end and a word longer than the width is split
            // there.
            for (size_t j = out.size(); j > line_start + 1;) {
                --j;
                // The cast keeps characters above 127 from being negative where char is signed,
                // which would make them pass as blanks.
                if (static_cast<u8>(out[j]) <= ' ') {
                    cut = j + 1;
                    break;
                }
            }
            out.insert(cut, 1, static_cast<char>(TEXT_LINE_BREAK));
            line_start = cut + 1;
            // The part of the word moved down already counts towards the new line.
            count = static_cast<i32>(out.size() - line_start);
            ++breaks;
        }
        out += c;
        ++count;
    }
    if (lines) *lines = breaks + 1;
    return out;
}

// Gives "<Ann To Bob>" for a private line the local player sent, "<Ann --->" for one sent to them,
// and "<Ann>" otherwise. It is empty when the sender is 0 or not in the player table, and the line
// is then drawn without a name.
void net_chat_prefix(i32 sender_id, i32 target_id, char* out, i32 size) {
    if (!out || size <= 0) return;
    out[0] = '\0';
    const char* sender = sender_id != 0 ? name_of(sender_id) : nullptr;
    if (!sender) return;
    const size_t room = static_cast<size_t>(size);
    const char* target = target_id != 0 ? name_of(target_id) : nullptr;
    if (sender_id == net_local_player_id && target_id != 0)
        std::snprintf(out, room, "<%s To %s>", sender, target ? target : "");
    else if (target_id != 0 && target_id == net_local_player_id)
        std::snprintf(out, room, "<%s --->", sender);
    else
        std::snprintf(out, room, "<%s>", sender);
}

void net_send_chat_text(const char* text, const char* name, i32 id) {
    if (!text) text = "";
    i32 target = id;
    // A name that is not empty takes the place of the id. Target 0 addresses everyone.
    if (name && name[0] != '\0') target = net_player_id_by_name(name);

    u8* payload = net_begin_message(NET_MSG_CHAT, NET_CHAT_TEXT_SIZE, simulation_tick);
    // The target travels in the header, and net_receive_chat drops a line meant for another
    // player.
    net_put_i32(net_message_block + NET_AT_ONLY_TO, target);
    // The whole block goes, so nothing of an earlier message may ride along.
    std::memset(payload, 0, NET_MAX_PAYLOAD);
    char* field = reinterpret_cast<char*>(payload);
    // Copying one character less than the field leaves the zero from the memset as terminator,
    // even for a text that is too long.
    std::strncpy(field, text, NET_CHAT_TEXT_SIZE - 1);
    net_wire_text(field, NET_CHAT_TEXT_SIZE);
    // Reliable like the game's messages: a lost line is sent again, and a
    // copy that comes twice shows once.
    net_assign_sequence_id(net_message_block);
    net_send_message(net_message_block, NET_MESSAGE_BLOCK_SIZE);

    i32 taunt = 0;
    if (radio_taunt(text, &taunt) ||
        (numbered_taunt(text, &taunt) && std::strlen(text) <= SHORT_TAUNT_LENGTH)) {
        // The number itself has already gone out as text, so other players start the taunt from
        // their own files. Here it is heard more quietly and leaves no line in the box.
        snd_play_taunt(taunt, TAUNT_QUIETER);
        return;
    }
    store_line(text, net_local_player_id, target);
}

void net_send_chat_line(const char* text) {
    const i32 slot = own_slot();
    char line[NET_CHAT_TEXT_SIZE];
    std::snprintf(line, sizeof line, "%s %s", slot < NET_MAX_PLAYERS ? net_player_name_table[slot] : "",
                  text ? text : "");
    net_send_chat_text(line, nullptr, 0);
}

void net_receive_chat(const u8* message, i32 length) {
    // The text field has a fixed size, so a message without all of it is refused before the copy
    // below.
    if (!message || length < NET_HEADER_SIZE + NET_CHAT_TEXT_SIZE) return;
    const NetMessageHeader h = net_decode_header(message);
    if (h.only_to != 0 && h.only_to != net_local_player_id) return;
    char text[NET_CHAT_TEXT_SIZE];
    std::memcpy(text, message + NET_HEADER_SIZE, NET_CHAT_TEXT_SIZE);
    net_wire_text(text, NET_CHAT_TEXT_SIZE);
    i32 taunt = 0;
    if (radio_taunt(text, &taunt) || numbered_taunt(text, &taunt)) {
        snd_play_taunt(taunt, 0);
        return;
    }
    net_chat_open = 1;
    net_chat_new_line = 1;
    store_line(text, h.origin, h.only_to);
    snd_play_centred(SFX_VIDGROW);
}

// Shows a line on this machine only: nothing is sent, no sound plays, and a number is not taken as
// a taunt.
void net_chat_add_line(const char* text, i32 sender_id, i32 target_id) {
    store_line(text, sender_id, target_id);
    net_chat_open = 1;
    net_chat_new_line = 1;
}

void net_chat_forget_sender(i32 player_id) {
    if (player_id == 0) return;
    // The lines stay readable but lose their name prefix, as sender 0 means no sender.
    for (i32& sender : net_chat_line_list.sender_id)
        if (sender == player_id) sender = 0;
}

void net_chat_input_line(i32 draw, i32 edit) {
    if (net_state == NET_STATE_OFF) {
        net_chat_open = 0;
        net_chat_new_line = 0;
        plat_clear_keys();
        return;
    }
    if (net_chat_in_game && !net_chat_open) {
        // The Enter that opens the box is cleared here; left waiting, it would reach the empty
        // entry below and close the box again at once.
        if (enter_waiting()) {
            plat_pump_messages();
            plat_clear_keys();
            net_chat_open = 1;
        }
        if (!net_chat_open && !net_chat_new_line) return;
    }
    snd_service();
    plat_pump_messages();
    const NetChatBox box = net_chat_box();
    if (edit && (!net_chat_in_game || net_chat_open)) {
        // Keys pressed during a Tab chord are thrown away, so the slot's number is not typed after
        // the name.
        if (private_entry_key()) plat_clear_keys();
        for (i32 vk = plat_pop_key(); vk != 0; vk = plat_pop_key()) {
            take_key(vk, box);
            // Enter may have closed the box, so no further key is taken in this call.
            if (vk == VK_RETURN) break;
        }
    }
    if (draw) {
        // Drawing changes the font, colour and shadow, so the caller's text settings are kept and
        // put back.
        const TextState kept = text_state;
        img_set_text_shadow(0, 0, 0);
        draw_box(box);
        text_state = kept;
    }
}
