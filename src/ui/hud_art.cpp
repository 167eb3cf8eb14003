/*
 * Pairs the storage for the interface pictures with the path each one is read from, both indexed
 * by the same slot numbers.
 */
#include "ui/hud_art.h"

Image hud_art[HUD_ART_COUNT];

// Only the position ties a path to its slot, so the entries must stay in the order of the slot
// enum: the null sits at index 22, which is HUD_ART_STATUS_1 (16) + 6.
const char* const hud_art_files[HUD_ART_COUNT] = {
    "data\\tgas\\arrown.tga",   "data\\tgas\\arrowne.tga",  "data\\tgas\\arrowe.tga",
    "data\\tgas\\arrowse.tga",  "data\\tgas\\arrows.tga",   "data\\tgas\\arrowsw.tga",
    "data\\tgas\\arroww.tga",   "data\\tgas\\arrownw.tga",  "data\\tgas\\arrowup.tga",
    "data\\tgas\\arrowdn.tga",  "data\\tgas\\arrowups.tga", "data\\tgas\\arrowdns.tga",
    "data\\tgas\\jarrwup.tga",  "data\\tgas\\jarrwdn.tga",  "data\\tgas\\targetng.tga",
    "data\\tgas\\navslidr.tga", "data\\tgas\\statim1.tga",  "data\\tgas\\statim2.tga",
    "data\\tgas\\statim3.tga",  "data\\tgas\\statim4.tga",  "data\\tgas\\statim5.tga",
    "data\\tgas\\statim6.tga",  nullptr,                    "data\\tgas\\cicon.tga",
    "data\\tgas\\airgage.tga",  "data\\tgas\\airgager.tga", "data\\tgas\\supgage.tga",
    "data\\tgas\\supgager.tga", "data\\models\\bigicons\\uniticon.tga", "data\\models\\bigicons\\land.tga",
    "data\\models\\bigicons\\navy.tga", "data\\models\\bigicons\\air.tga", "data\\models\\bigicons\\specop.tga",
    "data\\models\\bigicons\\bigsply.tga", "data\\tgas\\infoimag.tga", "data\\tgas\\resinfo.tga",
};
