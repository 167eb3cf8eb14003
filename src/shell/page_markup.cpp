// Text markup of the page language: line breaks, hyperlinks with their
// colour codes and hit rectangles, the player's scores, and font, colour,
// shadow and smoothing codes for the text drawer.
#include <cstdio>
#include <cstring>
#include <limits>

#include "media/font.h"
#include "platform/memory.h"
#include "shell/config.h"
#include "shell/page_records.h"

i32 page_best_score(i32 mission) {
    // Mission numbers come from page files: one outside the table has no score.
    if (mission < 0 || mission >= CONFIG_MISSION_IDS) return 0;
    return config_block.best_score[mission];
}

namespace {

struct Builder {
    char* out;
    i32 size;  // bytes out can hold, the terminator included
    i32 length;
    void put(u8 c) {
        if (length < size - 1) out[length++] = static_cast<char>(c);
        out[length] = 0;
    }
    // Control codes are bytes from 128 up; a number that makes anything else
    // would end or break the text, and the code is left out.
    bool put_code(i32 v) {
        if (v < 128 || v > 255) return false;
        put(static_cast<u8>(v));
        return true;
    }
    void put_text(const char* s) {
        while (*s) put(static_cast<u8>(*s++));
    }
    void put_score(i32 v) {
        char s[16];
        std::snprintf(s, sizeof s, "%3d", v);
        put_text(s);
    }
};

struct Reader {
    const char* p;
    const char* end;
    bool more() const { return p < end; }
    // A number after optional blanks; 0 when there is none.
    i32 number() {
        while (more() && *p == ' ') ++p;
        bool negative = false;
        if (more() && (*p == '-' || *p == '+')) negative = *p++ == '-';
        i64 v = 0;
        while (more() && *p >= '0' && *p <= '9') {
            if (v < 100000) v = v * 10 + (*p - '0');
            ++p;
        }
        return static_cast<i32>(negative ? -v : v);
    }
    // One blank that separates a code's last number from the text.
    void skip_separator() {
        if (more() && *p == ' ') ++p;
    }
};

// Operand bytes go inside a zero-terminated text: 0 would end it early.
u8 operand_byte(i32 v) { return static_cast<u8>(v < 1 ? 1 : v > 255 ? 255 : v); }

// Scores come from the settings file as they stand: the sums are taken in 64
// bits and a total too large to show is shown as the largest.
i32 shown_score(i64 v) {
    constexpr i64 lo = std::numeric_limits<i32>::min(), hi = std::numeric_limits<i32>::max();
    return static_cast<i32>(v < lo ? lo : v > hi ? hi : v);
}

i32 sum_of_best_scores() {
    i64 sum = 0;
    for (i32 m = 0; m < CONFIG_MISSION_IDS; ++m) sum += page_best_score(m);
    return shown_score(sum);
}

i32 average_of_best_scores() {
    i64 sum = 0;
    i32 count = 0;
    for (i32 m = 0; m < CONFIG_MISSION_IDS; ++m)
        if (page_best_score(m)) {
            sum += page_best_score(m);
            ++count;
        }
    return count ? shown_score(sum / count) : 0;
}

struct FontMetrics {
    i32 baseline;
    i32 line_height;
};

FontMetrics metrics_of_current_font() {
    TextBox probe{};
    img_measure_text_box("", 0, 0, 0, nullptr, 0, &probe);
    i32 line_height = 0;
    img_get_font_state(nullptr, nullptr, nullptr, nullptr, &line_height);
    return {-probe.y, line_height};
}

// The rectangle of a link's words: where the text before it leaves the pen,
// the width of the link's words, and the line of the link's own font where
// the text drawer puts it (its code moves the line by the difference of the
// two fonts' baselines).
void measure_link(PageLink* link, const PageElement* element, Builder& b) {
    const PageState& s = page_state;
    img_select_font(s.font_slot, s.font_red, s.font_green, s.font_blue);
    i32 pen_x = 0, pen_dy = 0;
    if (link->text_position > 0) {
        TextBox before{};
        img_measure_text_box(b.out, link->text_position, 0, 0, nullptr, 0, &before);
        pen_x = text_last_line_width;
        pen_dy = text_break_height_total;
    }
    const i32 baseline_y = element->y + pen_dy;
    img_measure_text_box(b.out + link->text_position, 0, element->x + pen_x, baseline_y, link->name, 0, &link->rect);
    const FontMetrics page_font = metrics_of_current_font();
    const i32 lines = page_font.line_height > 0 ? link->rect.height / page_font.line_height : 1;
    const i32 link_slot = static_cast<u8>(b.out[link->text_position]) & 0x7F;
    FontMetrics link_font = page_font;
    if (img_font_loaded(link_slot)) {
        img_select_font(link_slot, 256, 256, 256);
        link_font = metrics_of_current_font();
        img_select_font(s.font_slot, s.font_red, s.font_green, s.font_blue);
    }
    link->rect.y = baseline_y + page_font.baseline - 2 * link_font.baseline;
    link->rect.height = lines * link_font.line_height;
}

}  // namespace

char* page_build_text(const char* raw, i32 raw_length, PageElement* element, i32 element_index) {
    PageState& s = page_state;
    // Markup never grows a text more than twice over, plus a few bytes.
    Builder b{static_cast<char*>(plat_alloc(raw_length * 2 + 64)), raw_length * 2 + 64, 0};
    b.out[0] = 0;
    Reader r{raw, raw + raw_length};
    element->first_link = page_link_count;
    PageLink* open_link = nullptr;
    bool link_open = false;
    char link_name[PAGE_NAME_SIZE] = {};
    i32 last_font_code = 0;
    while (r.more()) {
        const u8 c = static_cast<u8>(*r.p++);
        if (c != '\\') {
            if (c >= 32 && c <= 127) b.put(c);
            continue;
        }
        if (!r.more()) break;
        const u8 code = static_cast<u8>(*r.p++);
        switch (code) {
        case 'n': b.put('\n'); break;
        case '\\': b.put('\\'); break;
        case '!': {
            i32 n = 0;
            while (r.more() && *r.p != '!') {
                if (n < PAGE_NAME_SIZE - 1) link_name[n++] = *r.p;
                ++r.p;
            }
            link_name[n] = 0;
            if (r.more()) ++r.p;
            if (open_link) std::snprintf(open_link->name, PAGE_NAME_SIZE, "%s", link_name);
            break;
        }
        case 'l':
            if (!link_open) {
                link_open = true;
                const i32 at = b.length;
                for (u8 byte : s.link_colour) b.put(byte);
                // The link table is fixed: links past its end stay plain text,
                // and so does one whose colour code did not fit in the block
                // (the highlight is written over those four bytes).
                if (page_link_count < PAGE_LINK_MAX && b.length == at + 4) {
                    open_link = &page_link_table[page_link_count];
                    *open_link = PageLink{};
                    open_link->text_position = at;
                    open_link->element = element_index;
                    std::snprintf(open_link->name, PAGE_NAME_SIZE, "%s", link_name);
                }
            } else {
                if (open_link) {
                    measure_link(open_link, element, b);
                    ++page_link_count;
                }
                link_open = false;
                open_link = nullptr;
                link_name[0] = 0;
            }
            break;
        case 'k': b.put_score(sum_of_best_scores()); break;
        case 'o': b.put_score(average_of_best_scores()); break;
        case 'r': b.put_score(page_best_score(r.number())); break;
        case 'a': b.put_code(r.number() + 180); break;
        case 'f': {
            last_font_code = r.number();
            const i32 red = r.number(), green = r.number(), blue = r.number();
            r.skip_separator();
            if (b.put_code(last_font_code + 128)) {
                b.put(operand_byte(red));
                b.put(operand_byte(green));
                b.put(operand_byte(blue));
            }
            break;
        }
        case 's': {
            const i32 n = r.number(), a = r.number(), d = r.number();
            r.skip_separator();
            if (b.put_code(n + 170)) {
                b.put(operand_byte(a));
                b.put(operand_byte(d));
            }
            break;
        }
        case 't': {
            const i32 n = r.number();
            b.put(n == 0 ? TEXT_SKIP_ONE : TEXT_TYPING);
            b.put(operand_byte(n));
            break;
        }
        case 'v': {
            const i32 mission = r.number();
            const i32 red = r.number(), green = r.number(), blue = r.number();
            r.skip_separator();
            if (page_best_score(mission) >= 75 && b.put_code(last_font_code + 128)) {
                b.put(operand_byte(red));
                b.put(operand_byte(green));
                b.put(operand_byte(blue));
            }
            break;
        }
        default: break;
        }
    }
    element->link_count = page_link_count;
    return b.out;
}
