// The mission editor's drag box: screen pixels, an 8-pixel threshold, every
// drawn object inside it whatever its side, Ctrl to toggle, and the editor's
// has-selection flag. Injected mouse input, one editor frame at a time.
#include <vector>

#include "commands_fixture.h"
#include "media/draw_target.h"
#include "media/image.h"

namespace editor_box_test_cpp {

namespace {

// Drives the drag box directly, one call per frame, so these tests run none of the rest of the
// mission loop.
struct EditorBox : CommandWorld {
    // The pump comes first so that the box code sees the input injected just before this frame.
    void editor_frame() {
        plat_pump_frame();
        hud_update_editor_drag_box(0);
    }
    // Each input event gets a frame of its own, so the box code sees the press at the start point
    // before any movement. The midpoint uses integer division: a drag from 100 to 109 passes
    // through 104, still under the threshold, and crosses it only on the last move.
    void editor_drag(i32 x0, i32 y0, i32 x1, i32 y1) {
        inject_mouse_move(x0, y0);
        editor_frame();
        inject_mouse_button(HOST_BUTTON_LEFT, true);
        editor_frame();
        inject_mouse_move((x0 + x1) / 2, (y0 + y1) / 2);
        editor_frame();
        inject_mouse_move(x1, y1);
        editor_frame();
        inject_mouse_button(HOST_BUTTON_LEFT, false);
        editor_frame();
    }
};

struct Unit {
    i32 x, y;
    u8 side;
    i32 mark;      // before the box
    i32 expected;  // after it
};
struct BoxCase {
    const char* name;
    std::vector<Unit> units;
    i32 x0, y0, x1, y1;
    bool ctrl;
    i32 has_selection;
};

TEST_F(EditorBox, MarksWhatIsDrawnInsideTheBox) {
    // Both box edges are inclusive: 100 and 200 are taken, 99 and 201 are not. Both axes must pass
    // the threshold, so 8 pixels across and 20 down opens no box; the unit then keeps its mark,
    // yet the flag is expected to be 0.
    const BoxCase cases[] = {
        {"every side inside, edges included",
         {{100, 100, SIDE_OWN, 0, 1}, {200, 200, SIDE_OTHER, 0, 1}, {150, 120, SIDE_NEUTRAL, 0, 1}},
         100, 100, 200, 200, false, 1},
        {"a pixel outside the box is not taken",
         {{99, 150, SIDE_OWN, 0, 0}, {150, 201, SIDE_OWN, 0, 0}, {201, 150, SIDE_OWN, 0, 0}, {150, 150, SIDE_OWN, 0, 1}},
         100, 100, 200, 200, false, 1},
        {"dragged from the lower right", {{150, 150, SIDE_OWN, 0, 1}}, 200, 200, 100, 100, false, 1},
        {"nine pixels each way open a box", {{105, 105, SIDE_OWN, 0, 1}}, 100, 100, 109, 109, false, 1},
        {"eight pixels do not", {{105, 105, SIDE_OWN, 1, 1}}, 100, 100, 108, 120, false, 0},
        {"the old selection is dropped",
         {{150, 150, SIDE_OWN, 0, 1}, {400, 400, SIDE_OWN, 1, 0}}, 100, 100, 200, 200, false, 1},
        {"Ctrl keeps it and toggles inside",
         {{150, 150, SIDE_OWN, 1, 0}, {160, 160, SIDE_OWN, 0, 1}, {400, 400, SIDE_OWN, 1, 1}}, 100, 100, 200, 200, true,
         1},
        {"an empty box leaves nothing selected", {{400, 400, SIDE_OWN, 1, 0}}, 100, 100, 200, 200, false, 0},
        {"Ctrl over all selected leaves none", {{150, 150, SIDE_OWN, 1, 0}}, 100, 100, 200, 200, true, 0},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so units, view input and the multi-selection flag left by
        // the previous case are cleared first.
        for (i32 r = static_object_count; r < object_count; ++r) obj_clear_row(r);
        hud_reset_view_input();
        hud_multi_selection_count = 0;
        std::vector<i32> rows;
        for (const Unit& u : c.units) {
            rows.push_back(tank(u.x, u.y, u.side));
            object_table[rows.back()].selection = u.mark;
        }
        // Ctrl stays down until the release frame has run, then goes up so that the next case
        // starts without it.
        if (c.ctrl) key(VK_CONTROL, true);
        editor_drag(c.x0, c.y0, c.x1, c.y1);
        if (c.ctrl) key(VK_CONTROL, false);
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(object_table[rows[i]].selection, c.units[i].expected) << "unit " << i;
        EXPECT_EQ(editor_has_selection, c.has_selection);
        // This is a flag and not a tally: the first case marks three units and still expects 1.
        if (c.has_selection) {
            EXPECT_EQ(hud_multi_selection_count, 1);
        }
        EXPECT_EQ(drag_active, 0);
    }
}

TEST_F(EditorBox, ObjectsOffScreenAreNotTaken) {
    const i32 a = tank(150, 150), b = tank(150, 150);
    // Both tanks share the world position (150, 150), so only the screen position can keep this
    // one out of the box.
    object_table[b].screen_x = -20;  // drawn left of the view
    editor_drag(100, 100, 200, 200);
    EXPECT_EQ(object_table[a].selection, MARK_SELECTED);
    EXPECT_EQ(object_table[b].selection, MARK_NONE);
}

TEST_F(EditorBox, ACarriedObjectMarksItsCarrierAndAGroupItsMembers) {
    const i32 carrier = tank(400, 400), rider = tank(150, 150);
    // The link holds the carrier's row plus one. The carrier stands at (400, 400), outside the
    // box, and can be marked only through its rider.
    object_table[rider].carrier = carrier + 1;
    const i32 leader = tank(160, 160), member = tank(500, 500);
    ObjectRecord& l = object_table[leader];
    ObjectRecord& m = object_table[member];
    group_id(l) = group_id(m) = 5;
    group_role(l) = PACKAGE_ROLE_PRIMARY;
    group_leader_row(l) = group_leader_row(m) = leader;
    // The leader's row links on to the member, which stands outside the box at (500, 500) and gets
    // its own kind of mark.
    group_next_row(l) = member;
    editor_drag(100, 100, 200, 200);
    EXPECT_EQ(object_table[rider].selection, MARK_SELECTED);
    EXPECT_EQ(object_table[carrier].selection, MARK_SELECTED);
    EXPECT_EQ(l.selection, MARK_SELECTED);
    EXPECT_EQ(m.selection, MARK_GROUP_MEMBER);
}

TEST_F(EditorBox, TheBoxIsDrawnInScreenPixelsWhileHeld) {
    std::vector<u16> pixels(static_cast<size_t>(800) * 600, 0);
    draw_target.image_pixels = draw_target.text_pixels = pixels.data();
    draw_target.width = 800;
    draw_target.height = 600;
    inject_mouse_move(100, 100);
    editor_frame();
    inject_mouse_button(HOST_BUTTON_LEFT, true);
    editor_frame();
    inject_mouse_move(150, 130);
    // Pumped by hand because editor_frame passes 0, while this frame needs the drawing pass.
    plat_pump_frame();
    hud_update_editor_drag_box(1);
    const auto at = [&](i32 x, i32 y) { return pixels[static_cast<size_t>(y) * 800 + x]; };
    // A corner, the right edge and the bottom edge are coloured, while the middle keeps the
    // buffer's initial 0: the box is an outline.
    EXPECT_EQ(at(100, 100), 960);
    EXPECT_EQ(at(150, 115), 960);
    EXPECT_EQ(at(125, 130), 960);
    EXPECT_EQ(at(125, 115), 0);
    inject_mouse_button(HOST_BUTTON_LEFT, false);
    editor_frame();
    // The target points into the local pixel buffer, so it must be reset before that buffer is
    // destroyed.
    draw_target = {};
}

}  // namespace

}  // namespace editor_box_test_cpp
