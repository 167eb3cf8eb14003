#pragma once
// The demo data set: each writer puts its part of the data folder under root
// (the folder that will hold "data\"). Each returns 1 on success.
#include <string>
#include <vector>

#include "sim/command_classes.h"

int demo_write_translation(const std::string& root);
int demo_write_sounds(const std::string& root);
// vids\radar.qvd with its soundtrack vids\radar.vag.
int demo_write_packed_video(const std::string& root);
// Cursor frames and masks, loading screens, the frame border and sprite files.
int demo_write_cursors(const std::string& root);
int demo_write_fonts(const std::string& root);
// vids\column.MPG (MPEG-1 with B-frames) with its soundtrack vids\column.vag.
int demo_write_mpeg_video(const std::string& root);
// The 3D models with their textures, camouflage and shadow pictures, and
// data\maps\models.res, the definitions that use them.
int demo_write_models(const std::string& root);
// The models in the authoring formats (a LightWave object with its side
// file, an animated scene export, raw polygon lists) and their pictures.
int demo_write_source_models(const std::string& root);
// The resource blocks that use them.
std::string demo_source_model_resources();
// The resource blocks of the 3D models, with the camouflage slots they use.
std::string demo_model_resources();
// The lines that name each side's camouflage pattern pair (slot 0 the U.S.,
// 1 the I.L.A.); a resource file has them before the blocks that wear them.
std::string demo_camouflage_lines();
// The definition a placement of `army` (1 the U.S., 2 the I.L.A.) fields for
// `resource`: the I.L.A.'s own of a kind both armies field, else `resource`.
std::string demo_army_resource(const char* resource, int army);
// The generic resources with the named kinds (and their I.L.A. twins, ILA_
// and the name) made each army's own: loaded once for each side of that
// army, as that side's copy in that side's camouflage.
std::string demo_with_own_army_copies(std::string generic, const std::vector<std::string>& kinds);
// The line that has a destroyed building of footprint w x h leave the ruin
// of its size in its place.
std::string demo_ruin_line(int w, int h);
// data\maps\global.res, the desert tileset's resource file and the art they name.
int demo_write_resources(const std::string& root);
// A tileset resource file's start: the placeholder block, then the tileset's
// own scenery (a LANDBARRIER named scenery, drawn from buildings\<file>.tga).
std::string demo_tileset_resources(const char* tileset, const char* scenery, const char* file);
// data\maps\snow.res and jungle.res: the scenery of their tilesets and the
// units, models and packages the mission editor offers on them. Needs the
// resources and the models written first.
int demo_write_editor_tilesets(const std::string& root);
// The carrier, the missile launcher and the HQ vehicle: their art under
// data\art\units and their definitions, which global.res takes in.
int demo_write_carrier_art(const std::string& root);
std::string demo_carrier_resources();
// The field gun, light tank, flak gun, jamming plane with its marker, drone
// launcher with its drone and ram truck: their art and their definitions.
int demo_write_special_art(const std::string& root);
std::string demo_special_resources();
// Both armies' own units and buildings where the shared roster has none for
// a side: their art and models, their definitions for global.res, and those
// of the models, which models.res takes in.
int demo_write_roster(const std::string& root);
std::string demo_roster_resources();
std::string demo_roster_model_resources();
// The airbase site with its parts, the bridge site and its layer, the land
// mine and the missile silo: their art, and their definitions for global.res.
int demo_write_engineering_art(const std::string& root);
std::string demo_engineering_resources();
// The build lists of the mission's barracks (mission file line ends) and of
// the engineers (resource file line ends).
std::string demo_barracks_build_list();
std::string demo_engineer_build_list();
// Every weapon's sound and the crews' voice lines, with the lines and sample
// numbers that load them added to global.res and models.res; needs those written.
int demo_write_weapon_sounds(const std::string& root);
// maps\demo.prj with its map files, and maps\demonite.prj for the night mission.
int demo_write_map(const std::string& root);
// data\missions\miss01.mis with its ".fis" header and ".trg" triggers; needs
// the resources and the map written first.
int demo_write_mission(const std::string& root);
// One object a mission places, as the mission editor lodges it.
struct DemoPlacement {
    const char* resource;
    int x, y, altitude, heading, state;
    const char* group;
    int army;
    int id;        // 0: the loader leaves it without one
    int package;   // COGS package; 0 none
    int parent;    // id of the carrier it rides in; 0 none
    const char* particle = "None";  // the particle script a spawner runs
    int dest_x = 0, dest_y = 0;     // where it is bound at the start; 0 none
    int command = CMD_ATTACK;       // the role the editor writes on the COGS line
};
// The pieces every demo mission file is made of, as the demo mission writes
// them: the header (its MISSION_DESC line, map project and night flag), the
// generic resources copied from what the resources step wrote ("" when one
// is missing), the demo mission's own resources (headquarters marker, field
// barracks with its build list, recon package), the lodgement lines, and the
// whole file: header, rules of engagement, resources and lodgements.
std::string demo_mission_header(const char* description, const char* project, int night);
std::string demo_generic_resources(const std::string& root);
std::string demo_mission_resources();
std::string demo_lodgements(const std::vector<DemoPlacement>& placements);
std::string demo_mission_file(const std::string& header, const std::string& generic, const std::string& own,
                              const std::vector<DemoPlacement>& placements);
// What the missions on the demo map place, in the demo mission's and the
// campaign's own order; the map gives the ground under their buildings a
// destroyed form.
std::vector<DemoPlacement> demo_mission_placements();
std::vector<DemoPlacement> demo_campaign_placements();
// The footprint of a building of the global resources that falls to shells
// and leaves its ruin; false for any other kind.
bool demo_ruined_building_size(const std::string& kind, int& w, int& h);
// Campaign missions 10, 11 and 12 ("data\missions\miss10.*" ...), the
// scripts of mission 11's waves, the campaign page
// "data\mnc\gamesel\campaign.pgs" over them, the closing page the last one's
// trigger file names, and the missions' briefing pages with their videos,
// voices and themes; and the number of the script the campaign object with
// that id runs (0 none).
int demo_write_campaign(const std::string& root);
int demo_campaign_script_of(int object_id);
// The briefing pages "data\mnc\mnd\brief1N.dmt" with their texts, voices,
// videos (vids\brief1N.qvd) and themes (data\sounds\theme1N.vag).
int demo_write_campaign_briefings(const std::string& root);
// The skirmish map "data\missions\miss50.mis" with its title and picture,
// and the computer's command scripts under "data\sbms\skirmish".
int demo_write_skirmish(const std::string& root);
// The headquarters sites of the network maps, in the order the loader numbers
// them; the skirmish opponent's scripts find its headquarters by them.
struct DemoSite {
    int x, y;
    const char* name;
};
constexpr int DEMO_NETWORK_SITES = 4;
extern const DemoSite demo_network_sites[DEMO_NETWORK_SITES];
// The generic resources with both headquarters training units as their
// side's construction unit, as the network maps carry them ("" when one is
// missing).
std::string demo_network_resources(const std::string& root);
// The second network map "data\missions\miss52.mis" with its title, picture and triggers.
int demo_write_night_crossing(const std::string& root);
// A network map's picture for the map list: both banks, the river and the
// sea in the map's colours (16-bit pixels), the headquarters sites, a disc
// where each given column lead waits, and the title along the top.
struct DemoMapColours {
    unsigned short ground, river, sea, bridge, site, title;
};
bool demo_write_network_map_picture(const std::string& path, const char* title, const DemoMapColours& colours,
                                    const std::vector<DemoPlacement>& leads);
// The credits page "data\mnc\gamesel\credits.pgs", which plays every page
// effect, with its pictures.
int demo_write_credits_page(const std::string& root);
// The mission's trigger file (its phases, phase messages, win and lose
// triggers) and the rules-of-engagement lines of its mission file.
std::string demo_mission_triggers();
std::string demo_mission_rules();
// The pages and voices the phase messages open, under data\mnc\mnd.
int demo_write_phase_pages(const std::string& root);
// The interface art a mission loads when it starts (data\tgas and
// data\models\bigicons).
int demo_write_hud_art(const std::string& root);
int demo_write_command_art(const std::string& root);
// The mission screen's frame, menu, mini-map buttons, clocks, markers and light filters.
int demo_write_hud_frame_art(const std::string& root);
// The rules panel's slider knob "data\tgas\splysld.tga".
int demo_write_rules_panel_art(const std::string& root);
// The skirmish set-up screen's art and the camouflage patterns it offers.
int demo_write_skirmish_art(const std::string& root);
// The network screens' art: the lobby's backgrounds and Ready button, the
// link-speed bar and the session list's background.
int demo_write_lobby_art(const std::string& root);
// The saved-games menu's background and its Load and Save buttons.
int demo_write_save_menu_art(const std::string& root);
// The main menu pages "data\mnc\gamesel\page1*.pgs" with their texts, the
// popup art of the questions and the result popup, and the save area.
int demo_write_pages(const std::string& root);
// The moving menu page effects' files under data\mnc\effects: spin.anm and
// spinpk.anm (eight frames, plain and packed), glow.anm (pictures with their
// masks), dawn.fad (three key frames), lasertxt.lsr and laserbm.lsr.
int demo_write_page_effect_files(const std::string& root);
// The phase-plan screen's background and the pages' exit button with its mask.
int demo_write_phase_plan_art(const std::string& root);
// The settings screen's art under data\config.
int demo_write_settings_art(const std::string& root);
// The slide show's button "data\tgas\nextbut.tga" and the menu video's small
// twin vids\column.mpl; needs the MPEG video written first.
int demo_write_page_show_art(const std::string& root);
// The debrief's background, buttons, page parts and animations.
int demo_write_debrief_art(const std::string& root);
// data\maps\particle.sct and the lighter data\maps\lowpart.sct.
int demo_write_particles(const std::string& root);
// The resource blocks the particle scripts and effects ask for by name.
std::string demo_particle_resources();
// data\ambient: the ocean pictures and their swell animations by tileset.
int demo_write_ocean(const std::string& root);
// data\missions\resource.tun: the balance tuning every demo mission applies
// when it starts (the tanks and the barracks).
int demo_write_resource_tuning(const std::string& root);
// The I.L.A. side's command scripts, "data\sbms\level01\cbms%04d.qws" and the
// same for the mission by night; and the number of the script the object
// with that id runs (0 none), which the mission's EXTRA line gives it.
int demo_write_command_scripts(const std::string& root);
int demo_command_script_of(int object_id);
// data\missions\miss02: the demo mission at night (maps\demonite.prj);
// needs the mission written first.
int demo_write_night_mission(const std::string& root);
// data\missions\miss03: the demo mission in the snow (TILESET 2), carrying
// the snow tileset's resources and a unit of its gun line; needs the mission
// and the editor's tileset files written first.
int demo_write_snow_mission(const std::string& root);
// data\maps\meadow.tga, a sector picture for the map editor to import.
int demo_write_sector_picture(const std::string& root);
// data\editor\menu.tga, the map editor's screen.
int demo_write_editor_art(const std::string& root);
// The pause screen's boxes, "data\hints.txt" and "data\credits.txt".
int demo_write_pause_credits_art(const std::string& root);
// The mission editor's screen picture and a menu page under an "L" folder.
int demo_write_mission_editor_art(const std::string& root);
// The files under root and their bytes; the generator reports them at its end.
struct DemoDataSetSize {
    unsigned long long files = 0, bytes = 0;
};
DemoDataSetSize demo_data_set_size(const std::string& root);
void demo_report_data_set(const std::string& root);
// Runs last: packs some of what the others wrote into data\bigfile.dat.
int demo_write_archive(const std::string& root);
