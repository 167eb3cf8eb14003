#include "platform/startup.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/dialog.h"
#include "host/files.h"
#include "host/keys.h"
#include "host/process.h"
#include "host/window.h"
#include "platform/display.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/timers.h"
#include "platform/translate.h"

char launch_command_line[512] = "";
char launch_args[LAUNCH_MAX_ARGS][256] = {};
i32 launch_arg_count = 1;
i32 mesh_loader_prefers_bse = 1;
i32 editor_mode = 0;
i32 windowed_display = 0;
i32 hardware_3d_requested = 0;
i32 model_viewer_mode = 0;
i32 start_map_number = 0;
char net_host_address[112] = "";
char launch_player_name[64] = "";
i32 net_role_switch = 0;
i32 network_role = 0;
i32 launch_network_start = NETWORK_START_MENU;
i32 timing_overlay_on = 0;
i32 sound_tool_mode = 0;
i32 map_editor_active = 0;
i32 mission_editor_active = 0;
i32 tool_running = 0;

HostWindow* main_window = nullptr;
i32 show_command = SHOW_NORMAL;
i32 quit_code = 0;
i32 close_box_asks = 0;
i32 window_active = 0;
i32 ground_separation_on = 1;
void (*plat_shutdown_hook)() = nullptr;

namespace {

i32 close_box_pressed = 0;

constexpr char window_title[] = "Dunmere";
constexpr i32 frame_width = 800;
constexpr i32 frame_height = 600;

void reset_launch_options() {
    std::memset(launch_command_line, 0, sizeof launch_command_line);
    std::memset(launch_args, 0, sizeof launch_args);
    launch_arg_count = 1;
    mesh_loader_prefers_bse = 1;
    editor_mode = 0;
    windowed_display = 0;
    hardware_3d_requested = 0;
    model_viewer_mode = 0;
    start_map_number = 0;
    net_host_address[0] = '\0';
    launch_player_name[0] = '\0';
    net_role_switch = 0;
    network_role = 0;
    timing_overlay_on = 0;
    sound_tool_mode = 0;
}

// A decimal number the way "%d" reads one; false (field unchanged) when the
// text does not start with one. Out-of-range values stop at the i32 limits.
bool read_int(const char* s, i32* out) {
    const char* p = s;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (*p < '0' || *p > '9') return false;
    i64 v = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (v <= 0x80000000LL) v = v * 10 + (*p - '0');
    if (negative) v = -v;
    if (v > 0x7FFFFFFFLL) v = 0x7FFFFFFFLL;
    if (v < -0x80000000LL) v = -0x80000000LL;
    *out = static_cast<i32>(v);
    return true;
}

// Copies at most n - 1 characters and terminates.
void copy_cut(char* dst, const char* src, size_t n) {
    std::strncpy(dst, src, n - 1);
    dst[n - 1] = '\0';
}

void apply_folder_switch(const char* value) {
    char text[256 + 8];
    plat_write_registry_string("DirTree", value);
    std::snprintf(text, sizeof text, "%sdata\\", value);
    plat_write_registry_string("DataTree", text);
    std::snprintf(text, sizeof text, "%svids\\", value);
    plat_write_registry_string("VidTree", text);
}

// One switch token; blank_at[i] tells which of its characters were blanks
// joined into the token.
void apply_switch(const char* token, const bool* blank_at) {
    const char* value = token + 2;
    i32 ignored = 0;
    switch (token[1]) {
    case 'B': read_int(value, &mesh_loader_prefers_bse); break;
    case 'E': read_int(value, &editor_mode); break;
    case 'F': read_int(value, &ignored); break;
    case 'G': read_int(value, &windowed_display); break;
    case 'H': read_int(value, &hardware_3d_requested); break;
    case 'L': read_int(value, &model_viewer_mode); break;
    case 'M': read_int(value, &start_map_number); break;
    case 'N':
        if (*value) {
            copy_cut(net_host_address, value, sizeof net_host_address);
            // An address only: a ":port" or anything else after it goes.
            net_host_address[std::strspn(net_host_address, "0123456789.")] = '\0';
        }
        break;
    case 'P':
        if (*value) {
            copy_cut(launch_player_name, value, sizeof launch_player_name);
            for (char* c = launch_player_name; *c; ++c)
                if (*c == '+') *c = ' ';
        }
        break;
    case 'R': {
        // The folder gets its blanks back (and keeps any "+" it really has):
        // stored with "+" in their place, a folder such as "My Games" would
        // name one that is not there, and every data file would go missing.
        char folder[256];
        copy_cut(folder, value, sizeof folder);
        for (size_t i = 0; folder[i]; ++i)
            if (blank_at[i + 2]) folder[i] = ' ';
        apply_folder_switch(folder);
        break;
    }
    case 'S': {
        i32 n = 0;
        if (read_int(value, &n)) {
            net_role_switch = n == 0x7FFFFFFF ? n : n + 1;
            network_role = n == 0 ? -1 : -2;
        }
        break;
    }
    case 'T': read_int(value, &timing_overlay_on); break;
    case 'V': read_int(value, &sound_tool_mode); break;
    default: break;
    }
}

}  // namespace

void plat_parse_command_line(const char* command_line, i32 network_start_default) {
    reset_launch_options();
    launch_network_start = network_start_default;
    char* line = launch_command_line;
    copy_cut(line, command_line ? command_line : "", sizeof launch_command_line);
    const size_t len = std::strlen(line);

    // Rewrite so that the split below keeps a value with blanks in one token
    // and starts a player name on a token of its own. Every test reads the
    // characters as they came, not as already rewritten.
    char original[sizeof launch_command_line];
    std::memcpy(original, line, sizeof original);
    bool was_blank[sizeof launch_command_line] = {};
    for (size_t i = 0; i < len; ++i) {
        const char c = original[i];
        const char next = original[i + 1];
        if (c == '#') {
            line[i] = ' ';
        } else if (c == '-' && next == 'P') {
            if (i > 0) line[i - 1] = ' ';
        } else if (c == '"') {
            line[i] = ' ';
        } else if (c == ' ' && next != '-' && next != '/') {
            line[i] = '+';
            was_blank[i] = true;
        }
    }

    // Split at blanks and tabs; the program path is skipped.
    size_t starts[LAUNCH_MAX_ARGS] = {};
    size_t i = 0;
    bool program = true;
    while (i < len && launch_arg_count < LAUNCH_MAX_ARGS) {
        while (i < len && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= len) break;
        const size_t start = i;
        while (i < len && line[i] != ' ' && line[i] != '\t') ++i;
        if (program) {
            program = false;
            continue;
        }
        const size_t n = i - start < 255 ? i - start : 255;
        std::memcpy(launch_args[launch_arg_count], line + start, n);
        launch_args[launch_arg_count][n] = '\0';
        starts[launch_arg_count] = start;
        ++launch_arg_count;
    }

    for (i32 a = 1; a < launch_arg_count; ++a)
        if (launch_args[a][0] == '-') apply_switch(launch_args[a], was_blank + starts[a]);

    if (net_role_switch == 0 && network_start_default == NETWORK_START_JOIN) {
        network_role = -1;
        net_role_switch = 1;
        std::strcpy(net_host_address, "0");
    }
}

i32 plat_create_main_window(i32 show) {
    if (main_window) {
        host_window_destroy(main_window);
        main_window = nullptr;
    }
    i32 screen_w = frame_width, screen_h = frame_height;
    host_screen_size(&screen_w, &screen_h);
    // Windowed: a bordered window whose client area holds the 800 x 600
    // frame. Full screen: a bare one, shown when the display takes the screen.
    HostWindowDesc desc{};
    desc.title = window_title;
    desc.x = screen_w / 2 - frame_width / 2;
    desc.y = screen_h / 2 - frame_height / 2;
    desc.width = frame_width;
    desc.height = frame_height;
    desc.bordered = windowed_display != 0;
    desc.shown = windowed_display != 0 && show != SHOW_HIDDEN;
    // Made ready for the 3D device when it is asked for, so that the window
    // the player sees is not made again when the device comes.
    desc.opengl = hardware_3d_requested != 0;
    desc.proc = plat_window_proc;
    main_window = host_window_create(desc);
    if (!main_window) return 0;
    host_window_set_focus(main_window);
    if (display_hooks.window_created) display_hooks.window_created();
    window_active = 1;
    return 1;
}

i32 plat_take_close_request() {
    const i32 pressed = close_box_pressed;
    close_box_pressed = 0;
    return pressed;
}

i32 plat_window_proc(HostWindow* window, u32 message, u32 wparam, u32 lparam) {
    switch (message) {
    case WM_DESTROY: quit_code = 1; return 1;
    case WM_CLOSE:
        if (close_box_asks) {
            close_box_pressed = 1;
            return 1;
        }
        quit_code = 2;  // the shutdown ends the window
        return 1;
    case WM_NCDESTROY: quit_code = 3; return 1;
    case WM_PAINT: plat_paint_window(window); return 0;
    case WM_KEYDOWN:
        if (wparam == VK_PROCESSKEY) return 1;
        // Auto-repeat sends more key-downs; only the first press counts.
        if (wparam < 256 && !key_marks[wparam]) {
            key_marks[wparam] = 1;
            plat_push_key(static_cast<i32>(wparam));
        }
        return host_window_default_proc(window, message, wparam, lparam);
    case WM_KEYUP:
        // A release whose press went elsewhere (the key that started the
        // program, a key held while switching in) is not a press here.
        if (wparam < 256) key_marks[wparam] = 0;
        return host_window_default_proc(window, message, wparam, lparam);
    case WM_MOUSEMOVE:
        plat_mouse_moved(window, host_lparam_x(lparam), host_lparam_y(lparam), wparam);
        return 0;
    case WM_LBUTTONDOWN:
        plat_mouse_left_down(window, host_lparam_x(lparam), host_lparam_y(lparam), wparam);
        return 0;
    case WM_LBUTTONUP:
        plat_mouse_left_up(window, host_lparam_x(lparam), host_lparam_y(lparam), wparam);
        return 0;
    case WM_RBUTTONDOWN:
        plat_mouse_right_down(window, host_lparam_x(lparam), host_lparam_y(lparam), wparam);
        return 0;
    case WM_RBUTTONUP:
        plat_mouse_right_up(window, host_lparam_x(lparam), host_lparam_y(lparam), wparam);
        return 0;
    case WM_MOUSELEAVE: plat_mouse_left_window(window); return 0;
    case WM_MOUSEWHEEL: mouse_wheel_accumulator = host_wparam_wheel(wparam); return 1;
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_CHAR: return 1;
    default: return host_window_default_proc(window, message, wparam, lparam);
    }
}

i32 plat_show_message(const char* format, ...) {
    char text[300];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    const char* shown = plat_translate_text(text, 1);
    plat_flip_to_gdi();
    return host_message_box("...", shown, HOST_DIALOG_OK, HOST_ANSWER_OK);
}

i32 plat_ask_yes_no(const char* text) {
    const char* shown = plat_translate_text(text, 1);
    plat_flip_to_gdi();
    return host_message_box(".....", shown, HOST_DIALOG_YES_NO, HOST_ANSWER_NO) == HOST_ANSWER_YES ? 1 : 0;
}

void plat_report_damaged_file(const char* path, const char* why) {
    plat_show_message("%s Is Damaged:\n%s\nIt Was Not Loaded.", path ? path : "", why);
}

void plat_fatal(const char* text) {
    plat_show_message("%s", text);
    plat_shutdown_and_exit(EXIT_CODE_FAILURE);
}

void plat_shutdown_and_exit(i32 exit_code) {
    // Alt+F4 closed the window: let F4 come up first so the key does not
    // fall through to whatever is behind the window.
    while (plat_key_down(VK_F4))
        if (host_window_dispatch_pending() == 0) host_window_wait_message(10);
    if (plat_shutdown_hook) plat_shutdown_hook();
    keep_direct_draw = 0;
    plat_close_display();
    host_files_close_all();
    // The translation tables and the archive's directory live in tracked
    // blocks: let go of them first, so nothing keeps pointing into what the
    // next line frees.
    plat_reset_translation();
    plat_reset_archive();
    plat_free_all();
    host_window_destroy(main_window);
    main_window = nullptr;
    host_exit(exit_code);
}
