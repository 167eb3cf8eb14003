// The build lists the demo's producers offer in the deploy panel: what the
// mission's own barracks delivers and what the engineers put up. Between
// them they hold an entry of every kind the demo's units can use, a count
// limit and a building needed within reach.
#include "demo.h"

namespace {

std::string with_line_end(const char* const lines[], int n, const char* end) {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string(lines[i]) + end;
    return s;
}

}  // namespace

std::string demo_barracks_build_list() {
    // Infantry and engineers fly in; a tank rolls out beside the barracks
    // while a supply dump stands within 1000 of it; three helicopters at most;
    // the reconnaissance package.
    static const char* const lines[] = {
        "BUILD_LIST BarracksBuilds",
        "BUILDRESOURCE Infantry SPAWNED 100",
        "BUILDRESOURCE Engineers SPAWNED 150",
        "BUILDRESOURCE Tank T_SPAWNED 300 1000 SupplyDump",
        "BUILDRESOURCE Helicopter SPAWNED 400 -3 Helicopter",
        "BUILDRESOURCE Recon_Team SPAWNED 500",
        "END_RESOURCE",
        "",
    };
    return with_line_end(lines, static_cast<int>(sizeof lines / sizeof lines[0]), "\r\n");
}

std::string demo_engineer_build_list() {
    // Two barracks raised at most; a depot only within reach of a supply dump; a
    // helipad anywhere flat; a supply station raised on a dump the engineers
    // are sent to; the repair of a barracks under the pointer; a rifle squad
    // called in to guard them; and one armour platoon at a time.
    static const char* const lines[] = {
        "BUILD_LIST EngineerBuilds",
        "BUILDRESOURCE Barracks_Site BUILD 400 -2 US_Barracks",
        "BUILDRESOURCE SupplyDepot BUILD 300 2000 SupplyDump",
        "BUILDRESOURCE Helipad A_BUILD 200",
        "BUILDRESOURCE SplyStation REPLACE 250 10 SupplyDump",
        "BUILDRESOURCE Barracks REPAIR 100",
        "BUILDRESOURCE Infantry SPAWNED 100",
        "BUILDRESOURCE Armour_Platoon SPAWNED 600 -1 Armour_Platoon",
        "END_RESOURCE",
        "",
    };
    return with_line_end(lines, static_cast<int>(sizeof lines / sizeof lines[0]), "\n");
}
