#pragma once
// The shell's own text files (the hints, the credits) read line by line.
#include <cstdio>

#include "host/types.h"

// One line of a data file without its line end, into line (size bytes); a
// longer line is cut and the rest of it skipped. False at the end of the file.
bool shell_read_text_line(FILE* file, char* line, i32 size);
