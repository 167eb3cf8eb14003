// Resource blocks: every keyword into its field, the order of the tests,
// copies, the side and skip rules, and lines that cannot be used.
#include <cmath>
#include <functional>

#include "res_fixture.h"
#include "media/sprite.h"

namespace res_blocks_test_cpp {

namespace {

// Pairs one line of a block with a predicate instead of an expected value, because a line may fill
// several fields of different types.
struct KeywordCase {
    const char* line;
    std::function<bool(const ResourceDef&)> holds;
};

class Blocks : public ResFixture {
protected:
    // Each line alone in a block "Unit" read into a table of count
    // definitions, so the block's copy is definition count.
    template <size_t N>
    void check_each(const KeywordCase (&cases)[N], i32 count) {
        for (const KeywordCase& c : cases) {
            // Cutting the count back drops the copy made for the previous case, so the new one
            // lands at index count again while the definitions below it stay available to names in
            // the line.
            resource_def_count = count;
            parse(block("Unit", c.line));
            const i32 n = def_find_by_name("Unit");
            // Stops the whole check at a wrong index: a failed lookup gives 0, and the predicate
            // would then judge an unrelated definition.
            ASSERT_EQ(n, count) << c.line;
            EXPECT_TRUE(c.holds(resource_def_table[n])) << c.line;
        }
    }
};

TEST_F(Blocks, EveryKeywordFillsItsField) {
    // The order of these three calls fixes the numbers expected below: Shell becomes definition 2,
    // Mask 3 and Swim 4.
    add_root("Shell");
    add_root("Mask");
    add_root("Swim");
    // Several rows come in pairs, a word that is known and one that is not. ROEFLAG SEA gives 2
    // but SEAS gives 0, so these values must match as whole words, unlike those of TYPE. Unknown
    // names of definitions give 0, and an unknown RESPONSE gives -1. In DESC the first character
    // is kept and later underscores turn into spaces, so _Heavy_Tank reads as "_Heavy Tank".
    const KeywordCase cases[] = {
        {"FIRE_EFFECT Shell", [](const ResourceDef& d) { return d.fire_effect == 2; }},
        {"FIRE_EFFECT Nothing", [](const ResourceDef& d) { return d.fire_effect == 0; }},
        {"MAXCHILDREN 6", [](const ResourceDef& d) { return d.max_children == 6; }},
        {"OBJALIAS 7", [](const ResourceDef& d) { return d.obj_alias == 7; }},
        {"PARTICLE Smoke Shell", [](const ResourceDef& d) { return d.particle_def == 2 && d.armor_class == ARMOR_PARTICLE; }},
        {"ALTDELTA 5 3", [](const ResourceDef& d) { return d.alt_delta_1 == 5 && d.alt_delta_2 == 3; }},
        {"ALTDELTA 5", [](const ResourceDef& d) { return d.alt_delta_1 == 5 && d.alt_delta_2 == 0; }},
        {"SPEED 2.5", [](const ResourceDef& d) { return d.speed == 2.5f; }},
        {"OBJZOOM 0.75", [](const ResourceDef& d) { return d.obj_zoom == 0.75f; }},
        {"OBJECTMASK Mask", [](const ResourceDef& d) { return d.object_mask == 3; }},
        {"OBJECTMASK Nothing", [](const ResourceDef& d) { return d.object_mask == 0; }},
        {"BUILDPOS 5 10 -20 30",
         [](const ResourceDef& d) { return d.build_pos[5][0] == 10 && d.build_pos[5][1] == -20 && d.build_pos[5][2] == 30; }},
        {"SHIELD 40 2", [](const ResourceDef& d) { return d.shield[0] == 40 && d.shield[1] == 2; }},
        {"MOVESOUND 12", [](const ResourceDef& d) { return d.move_sound == 12; }},
        {"RESPONSE INFANTRY", [](const ResourceDef& d) { return d.response == 5; }},
        {"RESPONSE TANKS", [](const ResourceDef& d) { return d.response == -1; }},
        {"AIR_AMMO 8", [](const ResourceDef& d) { return d.air_ammo == 8; }},
        {"FUELBURN -30 4", [](const ResourceDef& d) { return d.fuel_burn[0] == -30 && d.fuel_burn[1] == 4; }},
        {"ROEFLAG LARGEMISSILE", [](const ResourceDef& d) { return d.deploy_class == 9; }},
        {"ROEFLAG SEA", [](const ResourceDef& d) { return d.deploy_class == 2; }},
        {"ROEFLAG SEAS", [](const ResourceDef& d) { return d.deploy_class == 0; }},
        {"SUPPLIES -5", [](const ResourceDef& d) { return d.supplies == -5; }},
        {"SUPPLY_STORAGE 900", [](const ResourceDef& d) { return d.supply_storage == 900; }},
        {"SUPPLYLINE 1 2 Shell Mask 3 4",
         [](const ResourceDef& d) {
             // The two names in the middle are stored as definition indexes between the plain
             // numbers: 1 2 Shell Mask 3 4 becomes 1, 2, 2, 3, 3, 4.
             const i32* v = d.supply_line;
             return v[0] == 1 && v[1] == 2 && v[2] == 2 && v[3] == 3 && v[4] == 3 && v[5] == 4;
         }},
        {"ROTATELINK 2", [](const ResourceDef& d) { return d.rotate_link == 2; }},
        {"LIGHT 31 20 10 200 5 3",
         [](const ResourceDef& d) {
             const i32* l = d.light;
             return l[0] == 31 && l[1] == 20 && l[2] == 10 && l[3] == 200 && l[4] == 5 && l[5] == 3;
         }},
        {"PRIMARY_COMMAND PICKUP", [](const ResourceDef& d) { return d.primary_command == CMD_TRANSPORT; }},
        {"PRIMARY_COMMAND DEFEND", [](const ResourceDef& d) { return d.primary_command == CMD_PATROL; }},
        {"PRIMARY_COMMAND ATTACKS", [](const ResourceDef& d) { return d.primary_command == CMD_NONE; }},
        {"COUNTER_UNIT A_Name_Much_Longer_Than_Thirty_One_Chars 9",
         [](const ResourceDef& d) {
             // The name keeps 31 characters and its terminator. The 9 still arrives, so the cut
             // must not leave the rest of the word to be taken as the next operand.
             return std::string(d.counter_unit_name) == "A_Name_Much_Longer_Than_Thirty_" && d.counter_unit_value == 9;
         }},
        {"VECTORS 1.5 2 3 4",
         [](const ResourceDef& d) { return d.vectors[0] == 1.5f && d.vectors[3] == 4.0f; }},
        {"VISUAL_RANGE 300", [](const ResourceDef& d) { return d.visual_range == 300; }},
        {"STEALTH_FACTOR 40", [](const ResourceDef& d) { return d.stealth_factor == 40; }},
        {"DESC _Heavy_Tank", [](const ResourceDef& d) { return std::string(d.desc) == "_Heavy Tank"; }},
        {"SHOTCOUNT 1 2 3 4 5", [](const ResourceDef& d) { return d.shot_count[0] == 1 && d.shot_count[4] == 5; }},
        {"ARMOR 37", [](const ResourceDef& d) { return d.armor_class == ARMOR_INFANTRY_WADER; }},
        {"BUILD_TERRAIN SHORESIDETERRAIN", [](const ResourceDef& d) { return d.build_terrain == 2; }},
        {"LINKTO Shell 23 -5 6",
         [](const ResourceDef& d) {
             // Slot 23 is the highest LINKTO accepts; 24 is among the bad indexes tested further
             // down.
             return std::string(d.linked_names[23]) == "Shell" && d.link_to_x[23] == -5 && d.link_to_y[23] == 6;
         }},
        {"SWIMMEROBJECT Swim", [](const ResourceDef& d) { return d.swimmer_def == 4; }},
        {"CLIMBEROBJECT Swim", [](const ResourceDef& d) { return d.climber_def == 4; }},
    };
    // Five is the two definitions the table starts with plus the three roots added above; a
    // smaller count would cut off names the lines refer to.
    check_each(cases, 5);
}

// Most keywords are found anywhere inside a word, so the order in which they are tested decides
// the result. Moving a shorter keyword ahead of a longer one that contains it changes what a line
// means.
TEST_F(Blocks, SubstringTrapsTakeTheFirstTestInOrder) {
    // LANDBARRIER contains LAND and OCEAN_BEACH contains OCEAN, so the longer words have to be
    // tried first. AIRPASS_SPEED 0.5 holds two keywords: SPEED wins, and the air factor at index 2
    // stays at 1. TYPEARMOR 37 is taken as a TYPE line, which leaves the armour class alone.
    const KeywordCase cases[] = {
        // CONTAINS accepts longer words.
        {"MAXSPEED 4", [](const ResourceDef& d) { return d.speed == 4.0f; }},
        {"UNITTYPE LAND", [](const ResourceDef& d) { return d.type == DEF_TYPE_LAND; }},
        // TYPE values by substring, first hit.
        {"TYPE LANDBARRIER", [](const ResourceDef& d) { return d.type == DEF_TYPE_LANDBARRIER; }},
        {"TYPE LANDBASE", [](const ResourceDef& d) { return d.type == DEF_TYPE_LANDBASE; }},
        {"TYPE AIRLIFT", [](const ResourceDef& d) { return d.type == DEF_TYPE_AIR && d.response == 1; }},
        {"TYPE LODGETRANSPORT", [](const ResourceDef& d) { return d.type == DEF_TYPE_LODGETRANSPORT; }},
        {"TYPE SUPPLYTRANSPORT", [](const ResourceDef& d) { return d.type == DEF_TYPE_SUPPLY; }},
        {"TYPE XYZ", [](const ResourceDef& d) { return d.type == DEF_TYPE_GENERIC; }},
        {"TYPE SEA", [](const ResourceDef& d) { return d.type == DEF_TYPE_SEA && d.response == 2; }},
        // The beach is tested before the ocean, both after ALLPASS's kin.
        {"OCEAN_BEACH 0.3", [](const ResourceDef& d) { return d.terrain_speed[9] == 0.3f && d.terrain_speed[10] == 1.0f; }},
        {"OCEAN 0.2", [](const ResourceDef& d) { return d.terrain_speed[10] == 0.2f && d.terrain_speed[9] == 1.0f; }},
        // A word holding two keywords is the one tested first.
        {"AIRPASS_SPEED 0.5", [](const ResourceDef& d) { return d.speed == 0.5f && d.terrain_speed[2] == 1.0f; }},
        // ORDINANCE and ORDNANCE are one keyword.
        {"ORDINANCE Gun 1 2 3 4 5 2", [](const ResourceDef& d) { return std::string(d.linked_names[2]) == "Gun"; }},
        // A word holding TYPE before its own keyword is a TYPE line.
        {"TYPEARMOR 37", [](const ResourceDef& d) { return d.armor_class == ARMOR_NONE; }},
        // EXACT tests take nothing longer.
        {"LINKEDRESOURCEX Root", [](const ResourceDef& d) { return d.linked_def == 2; }},
    };
    // Two definitions come before the copy here, as these lines name nothing beyond Root.
    check_each(cases, 2);
}

TEST_F(Blocks, TerrainFactorsByClass) {
    // A keyword's position in this list is its index in terrain_speed, so the order must follow
    // the terrain classes: OCEAN_BEACH is 9 and OCEAN is 10.
    const char* keywords[16] = {"PASSABLE",  "NOPASS",    "AIRPASS",     "ROAD",  "ICEPACK", "ROCKS",
                                "HARD_DIRT", "SOFT_DIRT", "SOFT_SAND",   "OCEAN_BEACH", "OCEAN", "RIVER",
                                "STREAM",    "HARD_SNOW", "SOFT_SNOW",   "CLIFF"};
    for (i32 c = 0; c < 16; ++c) {
        resource_def_count = 2;
        parse(block("Unit", std::string(keywords[c]) + " 0.25"));
        const ResourceDef& d = def("Unit");
        // Checks all sixteen factors, not just the one written, so a keyword that also matched a
        // neighbouring class would show.
        for (i32 k = 0; k < 16; ++k) EXPECT_EQ(d.terrain_speed[k], k == c ? 0.25f : 1.0f) << keywords[c] << " " << k;
    }
    resource_def_count = 2;
    // ALLPASS comes after PAVEMENT and overwrites it, so 0.5 is left nowhere. It fills classes 3
    // to 15 and leaves 0 to 2 at 1. PASSABLE without a number changes nothing.
    parse(block("Unit", "PAVEMENT 0.5\nALLPASS 0.75\nPASSABLE"));
    const ResourceDef& d = def("Unit");
    for (i32 k = 0; k < 16; ++k) EXPECT_EQ(d.terrain_speed[k], k < 3 ? 1.0f : 0.75f) << k;
}

TEST_F(Blocks, OperandsLeftOutKeepWhatWasThere) {
    // A missing operand leaves its field as it is instead of writing 0. SHIELD 7 8 followed by
    // SHIELD 9 therefore ends as 9 and 8, and the bare SPEED keeps the 3 from the line before.
    parse(block("Unit", "SPEED 3\nSPEED\nSHIELD 7 8\nSHIELD 9\nVISUAL_RANGE\nLIGHT 1 2"));
    const ResourceDef& d = def("Unit");
    EXPECT_EQ(d.speed, 3.0f);
    EXPECT_EQ(d.shield[0], 9);
    EXPECT_EQ(d.shield[1], 8);
    // The value the definition already had before the bare VISUAL_RANGE line.
    EXPECT_EQ(d.visual_range, 128);
    EXPECT_EQ(d.light[0], 1);
    EXPECT_EQ(d.light[1], 2);
    EXPECT_EQ(d.light[2], 0);
}

TEST_F(Blocks, OrdnanceDefaultsAndSlots) {
    // The operands after the name are the flags, p2, p3, p4, p5 and last the slot. The first block
    // stops after p3, so the remaining ones take their defaults: p4 is 0, p5 is 100 and the slot
    // is 0.
    parse(block("Unit", "ORDNANCE Gun 7 8 9") + block("Other", "ORDNANCE Rocket 1 2 3 400 250 4"));
    const ResourceDef& d = def("Unit");
    EXPECT_STREQ(d.linked_names[0], "Gun");
    EXPECT_EQ(d.slot_flags[0], 7);
    EXPECT_EQ(d.slot_p2[0], 8);
    EXPECT_EQ(d.slot_p3[0], 9);
    EXPECT_EQ(d.slot_p4[0], 0);
    EXPECT_EQ(d.slot_p5[0], 100);
    const ResourceDef& o = def("Other");
    EXPECT_STREQ(o.linked_names[4], "Rocket");
    EXPECT_EQ(o.slot_p4[4], 400);
    EXPECT_EQ(o.slot_p5[4], 250);
    // The slot operand places the weapon at 4 without filling the slots before it.
    EXPECT_EQ(o.linked_names[0][0], '\0');
}

TEST_F(Blocks, LinesThatNeedADefinitionWaitForOne) {
    // Lonely has no LINKEDRESOURCE line, so no definition is made for it and its SPEED and TYPE
    // lines have nothing to write to.
    parse("UNIQUE_RESOURCE Lonely\nSPEED 9\nTYPE LAND\nEND_RESOURCE\n" + block("After", ""));
    EXPECT_EQ(def_find_by_name("Lonely"), 0);
    // Shows that the 9 was not held over for the next block that does get a definition.
    EXPECT_EQ(def("After").speed, 0.0f);
    EXPECT_EQ(resource_def_count, 3);
}

TEST_F(Blocks, CopiesAreMadeFromTheRoot) {
    ResourceDef& r = resource_def_table[root];
    // These values are set on the root so that the copy can show which fields are inherited and
    // which are cleared.
    r.armor_class = ARMOR_PARTICLE;
    r.particle_script = 4;
    r.particle_def = 1;
    r.speed = 6.0f;
    parse(block("First", "SPEED 2") +
          "UNIQUE_RESOURCE Second\nLINKEDRESOURCE First\nEND_RESOURCE\n"
          "UNIQUE_RESOURCE Orphan\nLINKEDRESOURCE Nobody\nEND_RESOURCE\n");
    const ResourceDef& second = def("Second");
    // linked_def holds the index of the copied definition plus one. Second names First, yet the
    // link leads on to the root that First was copied from.
    EXPECT_EQ(second.linked_def, root + 1);
    EXPECT_EQ(second.speed, 6.0f);  // the root's, not First's
    EXPECT_EQ(second.armor_class, ARMOR_NONE);
    EXPECT_EQ(second.particle_script, 0);
    EXPECT_EQ(second.particle_def, 0);
    EXPECT_EQ(def("Orphan").linked_def, 1);  // a copy of definition 0
    // The particle fields are cleared in the copy alone; the root must keep its own for later use.
    EXPECT_EQ(resource_def_table[root].armor_class, ARMOR_PARTICLE);
}

TEST_F(Blocks, FullTableLeavesTheBlockWithoutADefinition) {
    // Leaves room for exactly one more definition, so the first block takes the last entry and the
    // second finds the table full.
    resource_def_count = RESOURCE_DEF_MAX - 1;
    parse(block("Last", "SPEED 1") + block("TooMany", "SPEED 2"));
    EXPECT_EQ(resource_def_count, RESOURCE_DEF_MAX);
    EXPECT_STREQ(resource_def_table[RESOURCE_DEF_MAX - 1].name, "Last");
    // A 2 here would mean that the lines of the block without a definition had been applied to the
    // previous one.
    EXPECT_EQ(resource_def_table[RESOURCE_DEF_MAX - 1].speed, 1.0f);
}

TEST_F(Blocks, LinkedNamesResolveAtTheEndOfThePass) {
    // Later is defined after the block that refers to it. Names in linked slots are kept as text
    // and looked up when the pass ends, so slots 0 and 7 find it, while FIRE_EFFECT is looked up
    // as its line is read and gets 0.
    parse(block("Unit", "ORDNANCE Later 1 1 1\nLINKTO Later 7 0 0\nLINKTO Nobody 8 0 0\nFIRE_EFFECT Later") +
          block("Later", ""));
    const ResourceDef& d = def("Unit");
    const i32 later = def_find_by_name("Later");
    EXPECT_EQ(d.linked_defs[0], later);
    EXPECT_EQ(d.linked_defs[7], later);
    EXPECT_EQ(d.linked_defs[8], 0);
    EXPECT_EQ(d.fire_effect, 0);  // resolved when read: not yet loaded
}

TEST_F(Blocks, SkippedNamesAreReadButHaveNoEffect) {
    // The skipped block comes first, so finding Kept also proves that reading carries on properly
    // after it.
    parse(block("Tank_M-109B_2", "SPEED 3") + block("Kept", ""));
    EXPECT_EQ(def_find_by_name("Tank_M-109B_2"), 0);
    EXPECT_GT(def_find_by_name("Kept"), 0);
}

TEST_F(Blocks, SideWordsInNetworkGames) {
    // One text with a block for either side and one without a side word, so each case shows which
    // of the three kinds a load picks up.
    const std::string text = block("Ila", "", "ILA_SIDE") + block("Us", "", "US_SIDE") + block("Both", "");
    struct Case {
        i32 net, slot, side;
        bool ila, us, both;
    } cases[] = {
        {NET_STATE_OFF, 0, 0, true, true, true},   // single play reads everything
        {NET_STATE_HOST, 0, 0, false, false, true},  // mission load
        {NET_STATE_HOST, 1, 1, true, false, false},  // player load of an ILA player
        {NET_STATE_HOST, 2, 0, false, true, false},  // player load of a US player
    };
    // In a network game the loads divide the blocks between them: slot 0 reads just those without
    // a side word, and a player's slot reads just those of its side, where side 1 is ILA and 0 is
    // US. A block is thus not read by both kinds of load.
    for (const Case& c : cases) {
        // Removes the blocks of the previous case, which would otherwise still be found by name.
        resource_def_count = 2;
        net_state = c.net;
        local_player_slot = c.slot;
        res_loading_side = c.side;
        parse(text);
        // Put back before the lookups, so these run in the single play state and the globals are
        // already restored when the test ends.
        net_state = NET_STATE_OFF;
        local_player_slot = 0;
        EXPECT_EQ(def_find_by_name("Ila") > 0, c.ila) << c.net << c.slot;
        EXPECT_EQ(def_find_by_name("Us") > 0, c.us) << c.net << c.slot;
        EXPECT_EQ(def_find_by_name("Both") > 0, c.both) << c.net << c.slot;
    }
}

TEST_F(Blocks, PlayerCopiesCarryThePlayerAndFindTheirOwnNames) {
    add_root("Mask");
    // Marks the Mask at index 2 as belonging to no player, so there are two definitions of that
    // name once the text is read.
    resource_def_table[2].player = -1;
    net_state = NET_STATE_HOST;
    // The player number is the slot less one, so slot 3 loads definitions for player 2.
    local_player_slot = 3;
    res_loading_side = 0;
    parse("UNIQUE_RESOURCE Mask US_SIDE\nLINKEDRESOURCE Root\nEND_RESOURCE\n"
          "UNIQUE_RESOURCE Unit US_SIDE\nLINKEDRESOURCE Root\nOBJECTMASK Mask\nSWIMMEROBJECT Mask\nEND_RESOURCE\n");
    net_state = NET_STATE_OFF;
    local_player_slot = 0;
    const i32 own_mask = def_find_by_name_for_player("Mask", 2);
    // An index of 2 would be the shared Mask, and the comparisons below would then prove nothing
    // about the player's own copy.
    ASSERT_GT(own_mask, 2);
    const ResourceDef& d = resource_def_table[def_find_by_name("Unit")];
    EXPECT_EQ(d.player, 2);
    // Names in a player's block prefer that player's definition, even though the shared one of the
    // same name stands earlier in the table.
    EXPECT_EQ(d.object_mask, own_mask);
    EXPECT_EQ(d.swimmer_def, own_mask);
}

TEST_F(Blocks, CammoSlotFromTheLineOrThePlayer) {
    parse(block("Unit", "MODELCAMMOTEXTURE 2"));
    EXPECT_EQ(current_cammo_slot, -1);  // the end of the pass clears it
    // Within the block the slot holds for the following lines; a new block
    // clears it.
    testing::internal::CaptureStderr();
    parse(block("Bad", "MODELCAMMOTEXTURE 9"));
    // The message has to name the body's first line, where the slot number out of range stands.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("line 3"), std::string::npos);
}

TEST_F(Blocks, BadIndexesAreSkippedWithTheFileAndLine) {
    testing::internal::CaptureStderr();
    // Each line goes just past a limit: BUILDPOS takes 0 to 5, LINKTO 0 to 23 and the ORDNANCE
    // slot 0 to 4. The last line has no index at all.
    parse(block("Unit", "BUILDPOS 6 1 2 3\nLINKTO Root 24 1 1\nLINKTO Root -1 1 1\nORDNANCE Gun 1 2 3 4 5 5\nBUILDPOS"));
    const std::string err = testing::internal::GetCapturedStderr();
    for (const char* at : {"t.res line 3", "t.res line 4", "t.res line 5", "t.res line 6", "t.res line 7"})
        EXPECT_NE(err.find(at), std::string::npos) << at << "\n" << err;
    const ResourceDef& d = def("Unit");
    // A message alone is not enough: a refused line must not have stored its name in any slot
    // either.
    for (i32 s = 0; s < DEF_LINKED_NAMES; ++s) EXPECT_EQ(d.linked_names[s][0], '\0');
}

// A speed is turned into whole numbers every step: one that is not a
// number or lies far past anything that moves must not reach a unit.
TEST_F(Blocks, ASpeedThatIsNotANumberOrFarTooLargeIsSkipped) {
    struct Case {
        const char* line;
        f32 speed;
        bool skipped;
    };
    // Both limits are themselves accepted, and 10001 is the first whole number refused. The nan
    // case matters because each ordered comparison with it is false, so a check for being outside
    // the range would let it through.
    for (const Case c : {Case{"SPEED 10000", 10000.0f, false}, Case{"SPEED -10000", -10000.0f, false},
                         Case{"SPEED 0.5", 0.5f, false}, Case{"SPEED 10001", 3.0f, true}, Case{"SPEED 1e30", 3.0f, true},
                         Case{"SPEED -1e30", 3.0f, true}, Case{"SPEED nan", 3.0f, true}, Case{"SPEED inf", 3.0f, true},
                         Case{"SPEED -inf", 3.0f, true}}) {
        resource_def_count = 2;
        testing::internal::CaptureStderr();
        parse(block("Unit", std::string("SPEED 3\n") + c.line));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(def("Unit").speed, c.speed) << c.line;
        // Compares in both directions: the message must appear for a skipped speed and must be
        // absent for an accepted one.
        EXPECT_EQ(err.find("t.res line 4: SPEED must lie within -10000..10000, line skipped") != std::string::npos,
                  c.skipped)
            << c.line << "\n" << err;
    }
}

TEST_F(Blocks, LongWordsAreCutToTheirFields) {
    // Longer than the three fields it is written to; each keeps its size less one, which leaves
    // room for the terminator.
    const std::string long_word(200, 'x');
    parse(block("Unit", "DESC " + long_word + "\nORDNANCE " + long_word + " 1 2 3\nCOUNTER_UNIT " + long_word + " 1"));
    const ResourceDef& d = def("Unit");
    EXPECT_EQ(std::string(d.desc), std::string(DEF_DESC_SIZE - 1, 'x'));
    EXPECT_EQ(std::string(d.linked_names[0]), std::string(DEF_LINKED_NAME_SIZE - 1, 'x'));
    EXPECT_EQ(std::string(d.counter_unit_name), std::string(DEF_NAME_SIZE - 1, 'x'));
}

TEST_F(Blocks, ABlockWithoutItsEndEndsWithTheFile) {
    // The end of the text closes the block, so the values read up to there are kept without
    // END_RESOURCE.
    parse("UNIQUE_RESOURCE Unit\nLINKEDRESOURCE Root\nSPEED 5\n");
    EXPECT_EQ(def("Unit").speed, 5.0f);
}

TEST_F(Blocks, EditorSkipsTheKindsItDoesNotRead) {
    mission_editor_active = 1;
    parse("GENERIC_RESOURCE Gen\nLINKEDRESOURCE Root\nEND_RESOURCE\n" + block("Uniq", ""));
    // Cleared straight after the read, since the flag is global and would change how later tests
    // read their blocks.
    mission_editor_active = 0;
    EXPECT_EQ(def_find_by_name("Gen"), 0);
    EXPECT_GT(def_find_by_name("Uniq"), 0);
}

}  // namespace

namespace {

TEST_F(Blocks, NothingToCopyInAnEmptyTable) {
    resource_def_count = 0;
    testing::internal::CaptureStderr();
    parse(block("First", "SPEED 1"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("t.res line 2"), std::string::npos);
    EXPECT_EQ(resource_def_count, 0);
}

}  // namespace

}  // namespace res_blocks_test_cpp
