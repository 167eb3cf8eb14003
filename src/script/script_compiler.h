#pragma once
// The command-script compiler: one text file of statements per scripted
// object, turned into the words of a script slot. scr_compile_object_script
// (script/command_script.h) finds the file and takes the slot; the text
// itself can be compiled from memory too.
#include "host/types.h"

struct ObjectRecord;

// Lines of the last compilation that gave no words although they were
// statements: unknown keywords, and lines dropped because what they name is
// missing or malformed. The demo scripts are checked against it.
extern i32 script_compile_dropped_lines;

// The file of the object's script: the skirmish side's folder, the shared
// skirmish folder or the current mission's level folder, by its script flags.
// An index outside the folder table takes the first folder.
void scr_script_file_name(const ObjectRecord& o, char* out, i32 size);

// Compiles `length` bytes of script text into `slot` for the object in `row`
// (a row outside the object table writes the object's fields into a scratch
// record instead, as restore mode does). The slot's earlier code and strings
// are freed and its registers cleared first; its stored path is left alone.
// Returns the slot's length
// in words, the end word included; 0 for a slot outside the table.
i32 scr_compile_text(i32 slot, const char* text, i32 length, i32 row);

// A file's compiled form is kept until the mission's scripts are freed
// (scr_free_all_scripts), and every object that runs the file gets a copy of
// it in its own slot, as compiling the file would give. This compiles and
// keeps, ahead of play, the files of every scripted object and those their
// scripts hand on with TURN_MISSION_ON, so that no step has to read one; a
// file met later is kept when it is first compiled.
void scr_keep_mission_scripts();
void scr_forget_kept_scripts();
i32 scr_kept_script_count();
