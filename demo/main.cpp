// Writes the demo data set into the folder named on the command line.
#include <cstdio>
#include <filesystem>

#include "demo.h"

// Takes one folder argument, creates its data subfolder, then runs a fixed table of writer
// functions in order, passing each the same root path. The writers share no objects here; what one
// leaves for another goes through files under that root. The first writer to return 0 ends the run
// with exit code 1, a wrong argument count gives 2, and a full pass ends in a report and 0.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::string root = argv[1];
    std::error_code ec;
    // An existing folder is not an error: the call then returns false but leaves ec clear, which
    // is why ec is tested and not the result. A run over an earlier data set therefore goes ahead.
    std::filesystem::create_directories(std::filesystem::path(root) / "data", ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", root.c_str(), ec.message().c_str());
        return 1;
    }
    struct Step {
        // Completes the message "writing the ... failed", so entries carry no article of their
        // own.
        const char* what;
        // Nonzero means success, the reverse of main's own exit code.
        int (*write)(const std::string&);
    };
    // Order matters. The night and snow steps read miss01.mis, miss01.fis and miss01.trg back from
    // data/missions, and snow also needs data/maps/snow.res; they return 0 if one is missing or
    // empty, so whatever writes those files must stand above them.
    const Step steps[] = {
        {"translation tables", demo_write_translation},
        {"sounds", demo_write_sounds},
        {"packed video", demo_write_packed_video},
        {"cursors, loading screens and sprites", demo_write_cursors},
        {"fonts", demo_write_fonts},
        {"MPEG video", demo_write_mpeg_video},
        {"particle scripts", demo_write_particles},
        {"resources", demo_write_resources},
        {"3D models", demo_write_models},
        {"both armies' rosters", demo_write_roster},
        {"3D models in the authoring formats", demo_write_source_models},
        {"mission editor's tileset resources", demo_write_editor_tilesets},
        {"weapon sounds and voice lines", demo_write_weapon_sounds},
        {"map", demo_write_map},
        {"mission", demo_write_mission},
        {"command scripts", demo_write_command_scripts},
        {"phase message pages and voices", demo_write_phase_pages},
        {"night mission", demo_write_night_mission},
        {"snow mission", demo_write_snow_mission},
        {"campaign missions and pages", demo_write_campaign},
        {"skirmish map and scripts", demo_write_skirmish},
        {"second network map", demo_write_night_crossing},
        {"resource tuning", demo_write_resource_tuning},
        {"ocean", demo_write_ocean},
        {"interface art", demo_write_hud_art},
        {"command icons and panel art", demo_write_command_art},
        {"mission screen frame art", demo_write_hud_frame_art},
        {"rules panel art", demo_write_rules_panel_art},
        {"skirmish set-up art", demo_write_skirmish_art},
        {"network lobby art", demo_write_lobby_art},
        {"saved-games menu art", demo_write_save_menu_art},
        {"front-end pages and popup art", demo_write_pages},
        {"menu page effect files", demo_write_page_effect_files},
        {"credits page", demo_write_credits_page},
        {"phase plan art", demo_write_phase_plan_art},
        {"settings screen art", demo_write_settings_art},
        {"page effects art", demo_write_page_show_art},
        {"debrief art", demo_write_debrief_art},
        {"map editor's sector picture", demo_write_sector_picture},
        {"map editor art", demo_write_editor_art},
        {"pause screen art, hints and credits", demo_write_pause_credits_art},
        {"mission editor art", demo_write_mission_editor_art},
        {"archive", demo_write_archive},  // last: packs what the others wrote
    };
    for (const Step& s : steps) {
        // A relative root keeps its meaning from step to step because the map writer, which moves
        // into root to work, restores the old working directory before returning. Files from
        // earlier steps stay on disk after a failure.
        if (!s.write(root)) {
            std::fprintf(stderr, "demo: writing the %s failed\n", s.what);
            return 1;
        }
    }
    demo_report_data_set(root);
    return 0;
}
