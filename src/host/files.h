#pragma once
// File access by Windows-style name against the real file system.
#include <cstdio>

#include "host/types.h"

// Closes every stream opened through the host file layer (shutdown).
void host_files_close_all();
