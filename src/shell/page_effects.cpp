#include "shell/page_effects.h"

#include "shell/page_records.h"

// stand-in: a moved image lands at its goal at once.
void page_step_manipulated_image(PageElement* e) {
    if (e->type == PAGE_TEXT)
        for (i32 i = e->first_link; i < e->link_count && i < page_link_count; ++i) {
            page_link_table[i].rect.x += e->target_x - e->x;
            page_link_table[i].rect.y += e->target_y - e->y;
        }
    e->x = e->target_x;
    e->y = e->target_y;
    if (e->target_w >= 0) e->width = e->target_w;
    if (e->target_h >= 0) e->height = e->target_h;
    e->flags &= ~PAGE_FLAG_MANIPULATING;
}
void page_load_laser_data(const char*, const char*) {}  // stand-in: nothing is loaded.
void page_free_laser_data() {}  // stand-in: nothing was loaded.
i32 page_step_laser_text(PageElement*) { return 0; }  // stand-in: the element shows nothing.
void page_draw_laser_text() {}  // stand-in: nothing is drawn.
void page_step_animation(PageElement*) {}  // stand-in: the element shows its plain picture.
void page_step_colour_fade(ImageRecord*, ImageRecord*) {}  // stand-in: the element shows its plain picture.
