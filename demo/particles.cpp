// The particle scripts of the demo: "data\maps\particle.sct" and the lighter
// "data\maps\lowpart.sct" slow machines read, and the definitions the scripts
// and the effects ask for by name.
//
// The full file uses every instruction of the script language. What the
// demo mission shows of it: a destroyed tank bursts (flash, burning chunks
// that trail smoke, the hulk rolling over), foot soldiers die thrown or
// blown up, shells throw dust, and a smoke stack by the southern front
// puffs on its own.
#include <string>

#include "demo.h"
#include "demo_files.h"

namespace {

// Script 0 is a placeholder: index 0 means none. A script name used in a
// script only resolves when that script stands higher up in the file.
const char* const COMMON_HEAD =
    "; Particle scripts. One script per PARTICLESTART; a name used in a\n"
    "; script must stand above it. Script 0 means none.\n"
    "PARTICLESTART None\n"
    "PARTICLE_END 0\n"
    "\n"
    "; A chunk of metal: flies up, tumbles, trails smoke, lands and lies\n"
    "; a while; into water it splashes.\n"
    "PARTICLESTART Chunk\n"
    "WATER_EFFECT Splash\n"
    "YAWMOVEONLY 1\n"
    "RANDOM_SPEED 4\n"
    "SPEED_DELTA -0.01\n"
    "SPEED_RATE 0\n"
    "RANDOM_ALTITUDE 6\n"
    "ALTITUDE_DELTA 9\n"
    "ALTITUDE_RATE -0.6\n"
    "YAW_DELTA 24\n"
    "YAW_RATE 0\n"
    "PITCH_DELTA 80\n"
    "PITCH_RATE -0.5\n"
    "ROLL_DELTA 40\n"
    "ROLL_RATE 0\n"
    "ANIMATE_RATE 2\n"
    "ANIMATE_DELTA 1\n";

// One line of the Chunk script, kept apart so that only the full file gets it. It contains no
// PARTICLESTART, so leaving it out changes how a chunk looks but not which scripts exist. The
// pieces are joined with nothing between them, so each must end in its own newline.
const char* const CHUNK_TRAIL = "SMOKEEFFECT SmokePuf 0.5 14\n";

// Starts in the middle of Chunk, whose opening lines end COMMON_HEAD, and stops in the middle of
// TankDeath, right after its flash, so neither end may be given a PARTICLE_END. The order inside
// matters too: StackPuff stands above Puffer, which spawns it, and Puffer above SmokeStack, which
// picks it. SMOKEEFFECT None stops the trail once a chunk has landed; the light file carries that
// line as well, with no trail set before it.
const char* const COMMON_BODY =
    "WAITFORGROUND\n"
    "SMOKEEFFECT None 0 0\n"
    "PITCH 0\n"
    "WAIT 60\n"
    "PARTICLE_END 0\n"
    "\n"
    "; Dust a shell throws up: a puff that rises and spreads.\n"
    "PARTICLESTART Dust\n"
    "ZOOM 0.6\n"
    "ZOOM_DELTA 0.02\n"
    "ZOOM_RATE -0.0002\n"
    "ALTITUDE_DELTA 2\n"
    "RANDOM_OFFSETS 12\n"
    "ANIMATE 0\n"
    "ANIMATE_RATE 3\n"
    "ANIMATE_DELTA 1\n"
    "ANIMATETOLAST 0\n"
    "PARTICLE_END 0\n"
    "\n"
    "; A flash that plays its animation to the end where it stands.\n"
    "PARTICLESTART Flash\n"
    "ANIMATE_DELTA 1\n"
    "ANIMATETOLAST 0\n"
    "PARTICLE_END 0\n"
    "\n"
    "; A smoke puff of the stack: rises, drifts and swells.\n"
    "PARTICLESTART StackPuff\n"
    "ZOOM 0.4\n"
    "ZOOM_DELTA 0.015\n"
    "SPEED 0.4\n"
    "ALTITUDE_DELTA 3\n"
    "ALTITUDE_RATE -0.01\n"
    "RANDOM_YAW 600\n"
    "YAWOFFSET -300\n"
    "ANIMATE_RATE 8\n"
    "ANIMATE_DELTA 1\n"
    "WAITFORALTITUDEMORE 150\n"
    "ZOOM_RATE -0.0004\n"
    "WAIT 30\n"
    "PARTICLE_END 0\n"
    "\n"
    "PARTICLESTART Puffer\n"
    "SPAWN SmokePuf 0 0 0.4 0 StackPuff 0 0\n"
    "PARTICLE_END 0\n"
    "\n"
    "; The smoke stack spawner's script: one puff in four.\n"
    "PARTICLESTART SmokeStack\n"
    "RANDOMSCRIPT Puffer None None None\n"
    "PARTICLE_END 0\n"
    "\n"
    "; A destroyed tank: flash, chunks, and the hulk jolted round, then it goes.\n"
    "PARTICLESTART TankDeath\n"
    "SPAWN GrndBomb 0 0 1.5 0 Flash 0 0\n";

// More spawns for the TankDeath script left open by COMMON_BODY. Chunk appears here in two roles:
// as an object it is the resource written by demo_particle_resources, as a script it is the one
// begun in COMMON_HEAD, so a rename has to follow both. The values 0, 1365 and 2730 step by a
// third of 4096, as the 1024, 2048 and 3072 of NukeExplosion step by a quarter.
const char* const TANK_CHUNKS =
    "RANDOMSPAWN Frag2 Frag2 Chunk Frag2 0 8 1 -1 Chunk 0 0\n"
    "RANDOMSPAWN Frag2 Chunk Frag2 Chunk 1365 8 1 -1 Chunk 0 0\n"
    "RANDOMSPAWN Chunk Frag2 Frag2 Frag2 2730 8 1 -1 Chunk 0 0\n"
    "SPAWN Frag2 700 12 1 2 Chunk 0 10\n"
    "OBJECTSPAWN SmokePuf 0 0 2 0 Dust 0 0\n";

// The first lines, up to the first PARTICLE_END, still belong to TankDeath: they move the hulk in
// both files, with or without the chunks before them. The scripts after it reuse Flash, Chunk and
// StackPuff from the earlier pieces, so this piece has to stay last. FlipLeft and FlipRight differ
// only in the sign of ROLL_DELTA; a change to one usually belongs in the other.
const char* const COMMON_TAIL =
    "SPEED 0\n"
    "ROLLOFFSET 200\n"
    "YAWOFFSET 300\n"
    "ALTITUDE_DELTA 6\n"
    "ALTITUDE_RATE -1\n"
    "TESTFORGROUND\n"
    "ROLL 0\n"
    "GROUNDOBJECT\n"
    "WAIT 160\n"
    "PARTICLE_END 0\n"
    "\n"
    "; Foot soldiers' deaths, by the last hit.\n"
    "PARTICLESTART BlowUpHuman\n"
    "SPAWN GrndBomb 0 0 1 0 Flash 0 0\n"
    "SPEED 2\n"
    "RANDOM_YAW 4095\n"
    "ALTITUDE_DELTA 10\n"
    "ALTITUDE_RATE -1\n"
    "PITCH_DELTA 120\n"
    "WAITFORGROUND\n"
    "PITCH 1024\n"
    "PARTICLE_END 1\n"
    "\n"
    "PARTICLESTART ThrowUpHuman\n"
    "SPEED 3\n"
    "ALTITUDE_DELTA 14\n"
    "ALTITUDE_RATE -1.2\n"
    "ROLL_DELTA 90\n"
    "YAWMOVEONLY 1\n"
    "WAITFORALTITUDELESS 1\n"
    "PITCH 1024\n"
    "PARTICLE_END 1\n"
    "\n"
    "PARTICLESTART RunUpHuman\n"
    "SPEED 1.5\n"
    "WAIT 12\n"
    "PITCHOFFSET 1024\n"
    "SPEED 0\n"
    "PARTICLE_END 1\n"
    "\n"
    "PARTICLESTART ShootUpHuman\n"
    "MOVEBACKWARDS\n"
    "SPEED 1\n"
    "SPEED_DELTA -0.1\n"
    "WAIT 8\n"
    "PITCH 1024\n"
    "PARTICLE_END 1\n"
    "\n"
    "; A wreck rolled to the left or the right, or blown out in place.\n"
    "PARTICLESTART FlipLeft\n"
    "ALTITUDE_DELTA 8\n"
    "ALTITUDE_RATE -1\n"
    "ROLL_DELTA 64\n"
    "YAWMOVEONLY 1\n"
    "TESTFORGROUND\n"
    "ROLL 2048\n"
    "PARTICLE_END 1\n"
    "\n"
    "PARTICLESTART FlipRight\n"
    "ALTITUDE_DELTA 8\n"
    "ALTITUDE_RATE -1\n"
    "ROLL_DELTA -64\n"
    "YAWMOVEONLY 1\n"
    "TESTFORGROUND\n"
    "ROLL 2048\n"
    "PARTICLE_END 1\n"
    "\n"
    "PARTICLESTART BlowOut\n"
    "SPAWN GrndBomb 0 0 1 0 Flash 0 0\n"
    "SELFSPAWN None 0 0 1 0 Chunk 0 0\n"
    "WAIT 40\n"
    "PARTICLE_END 1\n"
    "\n"
    "; Ordnance by definition number from the gun of the unit the object\n"
    "; stands for; 0 fires nothing and only ends the sub-shots.\n"
    "PARTICLESTART CookOff\n"
    "ORDSPAWN 0\n"
    "WAIT 30\n"
    "SCRIPT 0\n"
    "\n"
    "; A charge that goes off where it lands.\n"
    "PARTICLESTART Charge\n"
    "ALTITUDE 40\n"
    "YAW 0\n"
    "ALTITUDE_DELTA -4\n"
    "WAITFORGROUND\n"
    "EXPLODE 0\n"
    "\n"
    "; The mushroom of a nuclear blast.\n"
    "PARTICLESTART NukeExplosion\n"
    "ZOOM 1\n"
    "ZOOM_DELTA 0.02\n"
    "SPAWN BigBillow 0 0 2 0 StackPuff 0 0\n"
    "SPAWN BigBillow 1024 60 2 0 StackPuff 0 0\n"
    "SPAWN BigBillow 2048 60 2 0 StackPuff 0 0\n"
    "SPAWN BigBillow 3072 60 2 0 StackPuff 0 0\n"
    "WAIT 120\n"
    "Nothing\n"
    "PARTICLE_END 0\n";

// Joins the pieces into one script file. Neither optional piece starts a script, so both files
// define the same scripts in the same order: counting None as 0, TankDeath is number 7 in either.
// Keep it so when adding to the full file, or a script's position would depend on which file is
// read.
std::string script_file(bool full) {
    std::string s = COMMON_HEAD;
    // The trail has to come before COMMON_BODY, whose first line makes the chunk wait for the
    // ground; set any later, it would miss the flight.
    if (full) s += CHUNK_TRAIL;
    s += COMMON_BODY;
    // Only here is TankDeath still open, with its flash written and its movement yet to come.
    if (full) s += TANK_CHUNKS;
    s += COMMON_TAIL;
    return s;
}

}  // namespace

// Text that global_res places in global.res after the plain effects, among them the SmokePuf and
// Crater named here. The PARTICLE line ties the Chunk object to the script of that name in the
// .sct files. Each 2DFRAMES repeats the frame count write_art draws for that sprite, such as 8 for
// explosion.spr and 6 for multipuff.spr, so the two must change together. The closing blank line
// keeps the next block apart.
std::string demo_particle_resources() {
    return "; Particle objects: a chunk that runs its script wherever it is made, the\n"
           "; smoke stack that puffs on its own, a blast that leaves a crater, and the\n"
           "; two effects the area weapons ask for by name.\n"
           "GENERIC_RESOURCE Chunk\n2DANIM data\\art\\fx\\frag2.spr\n2DFRAMES 2\nTYPE GENERIC\n"
           "PARTICLE Chunk SmokePuf\nEND_RESOURCE\n\n"
           "GENERIC_RESOURCE SmokeStack\n2DANIM data\\art\\fx\\dummy.spr\n2DFRAMES 1\nTYPE GENERIC\nEND_RESOURCE\n\n"
           "GENERIC_RESOURCE BigBlast\n2DANIM data\\art\\fx\\explosion.spr\n2DFRAMES 8\nTYPE GENERIC\n"
           "ANIMSPAWN Crater\nEND_RESOURCE\n\n"
           "GENERIC_RESOURCE ParticleCloud\n2DANIM data\\art\\fx\\multipuff.spr\n2DFRAMES 6\nTYPE GENERIC\n"
           "END_RESOURCE\n\n"
           "GENERIC_RESOURCE NukeParticle\n2DANIM data\\art\\fx\\bigbillow.spr\n2DFRAMES 8\nTYPE GENERIC\n"
           "END_RESOURCE\n\n";
}

int demo_write_particles(const std::string& root) {
    const std::string folder = demo_make_folder(root, "data/maps");
    if (folder.empty()) return 0;
    // The light file is tried only once the full one is written, and 1 means both succeeded. If
    // the second write fails the result is 0, though particle.sct stays on disk.
    return demo_write_text_file(folder + "/particle.sct", script_file(true)) &&
                   demo_write_text_file(folder + "/lowpart.sct", script_file(false))
               ? 1
               : 0;
}
