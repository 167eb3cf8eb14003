#include "shell/camera.h"

// Stand-in until the camera is written: the camera stays where it is put.

f32 camera_zoom_target = 1.0f;
i32 mouse_world_x = 0, mouse_world_y = 0;
i32 mouse_press_world_x = 0, mouse_press_world_y = 0;
i32 unit_category_filter = 1;

void shell_clamp_camera(i32*, i32*, f32) {}
void shell_update_camera_follow(i32*, i32*) {}
void shell_camera_frame(i32) {}
void shell_camera_arrow_keys() {}
void shell_camera_mouse() {}
void shell_publish_camera() {}
void shell_handle_order_keys(i32) {}
void shell_handle_task_force_keys() {}
void shell_handle_selection_keys() {}
i32 shell_is_object_commandable(i32) { return 0; }
i32 shell_volume_from_setting(i32) { return 0; }
void shell_reset_camera() {}
