#pragma once
// Moving a unit to a point along a path: planning (straight, or through the
// path search), the follow behaviour that steers along a stored path, and the
// queue of searches that did not finish within their step, which a solver
// works through a slice at a time after the objects have run.
#include "host/types.h"
#include "map/path_search.h"

constexpr i32 PATH_REQUEST_SLOTS = 128;  // slot 0 is never used
constexpr i32 PATH_REQUEST_NODE_POOL = 16384;
// Steps a unit waits for its request before it gives up.
constexpr i32 PATH_WAIT_LIMIT = 1024;

constexpr i32 PATH_REQUEST_FREE = 0;
constexpr i32 PATH_REQUEST_QUEUED = 1;
// Answers count down from these; an answer is read while its state is above 1.
constexpr i32 PATH_REQUEST_SOLVED = 4;
constexpr i32 PATH_REQUEST_REUSED_OR_FAILED = 8;

// While queued: start x, start y, goal x, goal y (world units). Answered:
// stored-path slot (-1 none), next point x, y (a tile centre) and the tile
// index of the path's first point (-1 none).
struct PathRequest {
    i32 state;
    i32 words[4];
};
static_assert(sizeof(PathRequest) == 20, "a request is five 32-bit words");

extern PathRequest path_request_queue[PATH_REQUEST_SLOTS];
extern i32 path_request_current;  // slot being solved; 0 none
extern i32 path_request_cursor;
// The solver's search, kept from step to step: its own node pool, and the
// node it expands next (-1 none).
extern PathNode path_request_nodes[PATH_REQUEST_NODE_POOL];
extern PathSearch path_request_search;
extern i32 path_request_next_node;

// Starts a path move to an integer world goal when the straight way is
// blocked; 1 when the unit now follows a path (or waits for one).
i32 path_start_move(i32 row, i32 gx, i32 gy);
// Plans from (sx, sy) to (gx, gy): 0 = go straight (or no move is possible),
// else the next path tile + 1 with the point to head for in nx, ny.
// `mode` is passed through by the callers and changes nothing.
i32 path_plan_move(i32 row, f32 sx, f32 sy, f32 gx, f32 gy, f32* nx, f32* ny, i32 mode);
// Pulls a goal off ground the unit cannot enter, toward the start.
i32 path_slide_along_obstacle(i32 row, f32 sx, f32 sy, f32* gx, f32* gy);
// Moves the unit's next target further along its stored path.
i32 path_advance_unit(i32 row, i32 flag);
// The follow behaviour (an object process).
i32 path_follow_handler(i32 row);

// Queues a search (world units) or shares a queued one whose ends are
// visible from these; the slot, or 0 when the queue is full.
i32 path_attach_request(i32 sx, i32 sy, i32 gx, i32 gy);
void path_clear_requests();
// Readies the working tables of the immediate search and of the solver for
// the grid as it stands: made with the grid, so that the first search in
// play does not stall its step sizing them.
void path_prepare_searches();
// Once per step, after the objects: answers age, then the solver runs.
void path_age_requests();
void path_process_requests();
