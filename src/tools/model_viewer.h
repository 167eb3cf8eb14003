#pragma once
// The model viewer (switch L): one model as the game draws it, turned, moved
// and zoomed with the mouse, stepped through its animation, lit three ways,
// with a camouflage image, fixed in scale, centre and orientation, and saved
// as a binary model file. It also turns scene exports into binary models.
#include "host/types.h"
#include "render3d/model.h"

struct ModelViewer {
    i32 model;          // the row shown, -1 none
    i32 light_mode;     // MODEL_LIGHT_*
    i32 interpolation;  // steps between two animation frames
    i32 counter;        // position in the animation: frames x (interpolation + 1) of them
    f32 zoom;
    i32 x, y;           // where the model stands on the screen
    i32 angle[3];       // 4096 units a turn
    i32 last_mouse_x, last_mouse_y;
    f32 shown_scale;    // every scale step since the load, multiplied up
    f32 shown_centre;   // every centre step since the load, added up
    char last_model[MODEL_NAME_SIZE];
};
extern ModelViewer model_viewer;

// Animations whose frames would take more bytes than the game's animation
// buffers may hold are refused.
constexpr i32 VIEWER_ASE_FRAMES_MAX = 2048;

// The viewer at its start: no model, face lighting, zoom 1, centred.
void tool_reset_model_viewer();
// The loop until Escape; frees the model at the end.
void tool_run_model_viewer();

// The lines shown at the top left: key frame, zoom, interpolation, lighting.
void tool_model_viewer_text(char* out, i32 size);

// Edits of a loaded model's vertices and its animation frames' (in memory
// until saved). A row holding no model is left alone.
void tool_scale_model(i32 row, f32 factor);
void tool_shift_model(i32 row, f32 dx);
void tool_rotate_model(i32 row);  // a quarter turn back about Z
void tool_flip_model(i32 row);    // a quarter turn back about X
// Asks for a name and writes the model there as a binary model file.
void tool_save_model_dialog(i32 row);
// Asks for a file and opens it by its kind: a picture as the camouflage
// image, a binary model, or any other model file (a scene export with its
// animation), offering to save that as a binary model.
void tool_open_model_dialog();
void tool_open_model_file(const char* name);
