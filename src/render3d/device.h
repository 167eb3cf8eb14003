#pragma once
// The 3D device: which device the machine offers, whether the game can use
// it, the limits that size texture pages, and making and releasing it with
// the display. All of it exists only while hardware_3d_on is set.
#include "host/types.h"

struct HostWindow;
struct Gl3dReport;
struct Gl3dDevice;
struct Gl3dPixelFormat;

// Depth given to the next batched 2D quad.
extern f32 depth_bias;

constexpr i32 D3D_MAX_DEVICES = 10;
constexpr i32 TEXTURE_FORMAT_1555 = 1;
constexpr i32 TEXTURE_FORMAT_565 = 2;

// Accepted devices, in the order found; only the first is ever made.
extern u8 device_ids[D3D_MAX_DEVICES][16];
extern i32 device_count;
// 1 while the display has a depth buffer the batch tests against.
extern i32 zbuffer_present;
// TEXTURE_FORMAT_1555, TEXTURE_FORMAT_565, or 0 when the device offers neither.
extern i32 texture_format;
extern i32 texture_page_width, texture_page_max_height, texture_page_min_width, texture_page_min_height;
// 1: plenty of texture memory (or the driver does not say), 2: little, 0: between.
extern i32 texture_memory_class;
// Set when 12 MiB or less of texture memory is free: the display then opens
// without the device and the game draws in software.
extern i32 texture_memory_low;

// Non-zero when a 3D device usable for the game exists. Clears the texture
// table and the device list first; the window is not used.
i32 r3d_init(HostWindow* window);
// 1 when at least one device was accepted; says why not otherwise.
i32 r3d_enumerate_devices();
// The devices of a report, in its order: 1 when one was accepted, else 0
// and the player is told.
i32 r3d_take_devices(const Gl3dReport& report);
// One device of the machine's list: 0 stops the list (the table is full).
i32 r3d_on_device_found(const Gl3dDevice& device);
// Gives up the 3D device (and clears hardware_3d_on) when texture memory is short.
void r3d_check_texture_memory();
// The same for an amount the driver gave (-1: it does not say).
void r3d_check_free_texture_memory(i64 free_bytes);
// The same rules on a given amount (-1: the driver does not say).
i32 r3d_texture_memory_is_low(i64 free_bytes);
i32 r3d_texture_memory_class_of(i64 free_bytes);
// Non-zero on success.
i32 r3d_create_direct3d(HostWindow* window);
i32 r3d_create_device(HostWindow* window);
// What r3d_create_device reads of the device, from a report.
void r3d_read_device_limits(const Gl3dReport& report);
// A texture format of the device's list: 0 stops the list (one was chosen).
i32 r3d_on_texture_format(const Gl3dPixelFormat& format);
// A depth-buffer format of the device's list; the last 16-bit one is used.
i32 r3d_on_z_buffer_format(const Gl3dPixelFormat& format);
// The depth buffer the device reported, taken when one of its formats is 16-bit: 1 when present.
i32 r3d_create_z_buffer(const Gl3dReport& report);
// Releases everything the device holds; safe when nothing was made.
void r3d_shutdown(HostWindow* window);
