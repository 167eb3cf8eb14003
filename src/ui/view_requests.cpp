/*
 * Defines the shared request state, zeroed to start without preview, arrows or selection.
 */
#include "ui/view_requests.h"

DeployMarkerRequest deploy_marker_request = {};
PlacementPreview placement_preview = {};
PointerArrow pointer_arrow[2] = {};
i32 pointer_arrow_script_mode = 0;
i32 editor_selected_row = 0;
