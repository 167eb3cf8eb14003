#pragma once
// The demo data set: each writer puts its part of the data folder under root
// (the folder that will hold "data\"). Each returns 1 on success.
#include <string>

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
// data\maps\global.res, the tileset resource files and the art they name.
int demo_write_resources(const std::string& root);
// The carrier, the missile launcher and the HQ vehicle: their art under
// data\art\units and their definitions, which global.res takes in.
int demo_write_carrier_art(const std::string& root);
std::string demo_carrier_resources();
// The field gun, light tank, flak gun, jamming plane with its marker, drone
// launcher with its drone and ram truck: their art and their definitions.
int demo_write_special_art(const std::string& root);
std::string demo_special_resources();
// The airbase site with its parts, the bridge site and its layer, the land
// mine and the missile silo: their art, and their definitions for global.res.
int demo_write_engineering_art(const std::string& root);
std::string demo_engineering_resources();
// The build lists of the mission's barracks (mission file line ends) and of
// the engineers (resource file line ends).
std::string demo_barracks_build_list();
std::string demo_engineer_build_list();
// maps\demo.prj with its map files, and maps\demonite.prj for the night mission.
int demo_write_map(const std::string& root);
// data\missions\miss01.mis with its ".fis" header and ".trg" triggers; needs
// the resources and the map written first.
int demo_write_mission(const std::string& root);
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
// The main menu pages "data\mnc\gamesel\page1*.pgs" with their texts, the
// popup art of the questions and the result popup, and the save area.
int demo_write_pages(const std::string& root);
// The phase-plan screen's background and the pages' exit button with its mask.
int demo_write_phase_plan_art(const std::string& root);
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
// data\maps\meadow.tga, a sector picture for the map editor to import.
int demo_write_sector_picture(const std::string& root);
// data\editor\menu.tga, the map editor's screen.
int demo_write_editor_art(const std::string& root);
// Runs last: packs some of what the others wrote into data\bigfile.dat.
int demo_write_archive(const std::string& root);
