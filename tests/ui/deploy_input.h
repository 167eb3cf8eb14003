#pragma once
// The deploy panel's frames as the mission loop runs them, for the tests that
// drive it with injected input: the view's clicks unless a panel claims the
// pointer, then the deploy panel after the drag box (not drawn: the tests
// read what it did).
#include "host/window.h"
#include "platform/input.h"
#include "support/harness.h"
#include "ui/hot_rects.h"
#include "ui/hud_panels.h"
#include "ui/hud_view_input.h"
#include "ui/view_requests.h"

inline void deploy_panel_frame() {
    plat_pump_frame();
    if (!ui_hot_rect_under_mouse()) {
        mouse_world_x = mouse_x;
        mouse_world_y = mouse_y;
        hud_handle_view_click();
    }
    ui_start_hot_rect_frame();
    hud_draw_deploy_panel(0);
}

// A left click at (x, y): the pointer there for a frame, the button down for
// a frame and up for a frame.
inline void deploy_panel_click(i32 x, i32 y) {
    inject_mouse_move(x, y);
    deploy_panel_frame();
    inject_mouse_button(HOST_BUTTON_LEFT, true);
    deploy_panel_frame();
    inject_mouse_button(HOST_BUTTON_LEFT, false);
    deploy_panel_frame();
}
