// The receive path on arbitrary datagrams, as this machine is the host or a
// client of a four-player game on a small world: whatever arrives, nothing
// reads or writes out of bounds, every message sent in answer is a whole
// message for a player of the game, and the queues stay bounded.
//
// Input: one byte of role (bit 0: client) and one of the tick, then
// datagrams, each one byte naming its sender (0..3 the players, anything
// else the session itself), two bytes of length and the bytes.
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "ai/behaviour_wait.h"
#include "host/clock.h"
#include "host/session.h"
#include "map/passability.h"
#include "map/res_graphics.h"
#include "map/terrain.h"
#include "map/terrain_classes.h"
#include "net/lockstep.h"
#include "net/net_message.h"
#include "net/net_state.h"
#include "map/sector_files.h"
#include "sim/mission_state.h"
#include "sim/objects.h"
#include "sim/random.h"
#include "sim/resource_defs.h"
#include "sim/sim_step.h"
#include "sim/sequences.h"
#include "sim/spawn.h"
#include "sim/type_codes.h"
#include "sim/world_reset.h"

namespace {

constexpr i32 IDS[NET_MAX_PLAYERS] = {0x1001, 0x2002, 0x3003, 0x4004};
constexpr i32 MAP_CELLS = 2;
constexpr i32 DEF = 1;

std::deque<std::pair<i32, std::vector<u8>>> arriving;

[[noreturn]] void fail() { __builtin_trap(); }

i32 wire_send(i32 from, i32 to, const u8* m, i32 length) {
    if (from != net_local_player_id || length < 1 || length > NET_MESSAGE_BLOCK_SIZE) fail();
    if (net_player_slot_of(to) >= NET_MAX_PLAYERS || to == net_local_player_id) fail();
    // Touch every byte the transport says it sends.
    volatile u8 sum = 0;
    for (i32 i = 0; i < length; ++i) sum = static_cast<u8>(sum + m[i]);
    return HOST_SESSION_OK;
}
i32 wire_count() { return static_cast<i32>(arriving.size()); }
i32 wire_receive(i32* sender, u8* buffer, i32 capacity) {
    if (arriving.empty()) return 0;
    auto [from, bytes] = std::move(arriving.front());
    arriving.pop_front();
    *sender = from;
    if (static_cast<i32>(bytes.size()) > capacity) return HOST_SESSION_FAILED;
    std::memcpy(buffer, bytes.data(), bytes.size());
    return static_cast<i32>(bytes.size());
}
const NetWire fuzz_wire = {wire_send, wire_count, wire_receive};

// Dirt everywhere and two units of each side.
void make_world() {
    sim_reset_world();
    simulation_enabled = 1;
    sim_seed_random(1);
    map_set_size(MAP_CELLS, MAP_CELLS);
    map_reset_tiles(1);
    map_reset_sectors(1);
    std::vector<u16> pixels(TILE_PIXELS, 0x1234);
    const i32 dirt = map_add_tile(pixels.data());
    if (dirt > 0) terrain_tile_table[dirt].class_word = static_cast<u16>(TERRAIN_HARD_DIRT);
    for (i32 c = 0; c < MAP_CELLS * MAP_CELLS; ++c) {
        const i32 s = map_add_sector_code(MAP_SECTOR_ZEROED);
        if (s < 1) continue;
        for (i32 k = 0; k < MAP_SECTOR_TILES; ++k) map_sector_table[s].tiles[k] = static_cast<u16>(dirt);
        map_cell_grid[c] = s;
    }
    obj_grid_allocate();
    path_create_grid();
    ResourceDef& r = resource_def_table[DEF];
    r = ResourceDef{};
    def_graphics_table[DEF] = DefGraphics{};
    std::strncpy(r.name, "Tank", DEF_NAME_SIZE - 1);
    r.graphic = GFX_IMAGE;
    r.type = DEF_TYPE_LAND;
    r.speed = 2.0f;
    r.vectors[0] = 10.0f;
    r.obj_zoom = 1.0f;
    for (f32& f : r.terrain_speed) f = 1.0f;
    for (i32& w : r.linked_defs) w = -1;
    resource_def_count = DEF + 1;
    for (i32 n = 0; n < 4; ++n) obj_spawn(DEF, 100 + 80 * n, 200, 0, ai_state_wait_for_orders, 0, 1 + n % 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    if (size < 2 || size > 64 * 1024) return 0;
    static bool world_made = false;
    if (!world_made) {
        host_clock_use_fake(true, 50000);
        make_world();
        world_made = true;
    }
    net_set_wire(&fuzz_wire);
    net_transport_reset();
    return_to_lobby = 0;
    for (i32 s = 0; s < NET_MAX_PLAYERS; ++s) {
        net_player_table[s] = NetPlayerRecord{};
        net_player_id_table[s] = IDS[s];
    }
    net_host_player_id = IDS[0];
    const bool client = data[0] & 1;
    net_local_player_id = client ? IDS[1 + (data[0] >> 1) % 3] : IDS[0];
    net_state = client ? NET_STATE_CLIENT : NET_STATE_HOST;
    simulation_tick = data[1] * 8;

    arriving.clear();
    size_t at = 2;
    while (at + 3 <= size) {
        const u8 who = data[at];
        const size_t length = static_cast<size_t>(data[at + 1]) | static_cast<size_t>(data[at + 2]) << 8;
        at += 3;
        const size_t n = length < size - at ? length : size - at;
        // The session never hands over an empty datagram.
        if (n > 0) arriving.emplace_back(who < NET_MAX_PLAYERS ? IDS[who] : 0, std::vector<u8>(data + at, data + at + n));
        at += n;
    }
    for (i32 pass = 0; pass < 3; ++pass) {
        net_receive_messages();
        host_clock_advance(1000);
        net_resend_unacknowledged();
        net_flush_send_queue();
    }
    if (net_send_queue_count() != 0) fail();
    if (net_resend_list_count() > 4 * 257 * 3) fail();

    net_transport_reset();
    net_state = NET_STATE_OFF;
    net_set_wire(nullptr);
    return 0;
}
