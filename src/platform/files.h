#pragma once
// Data files: the packed archive first, then loose files in the data folders.
#include <cstdio>

#include "host/types.h"

void plat_load_archive(const char* path);
u32 plat_data_file_size(const char* path);
u32 plat_read_data_file(const char* path, void* buffer);
u32 plat_write_file(const char* path, const void* buffer, u32 n);
FILE* plat_open_data_file(const char* path, const char* mode);
char* plat_read_data_line(char* buffer, i32 n, FILE* stream);
void plat_close_data_file(FILE* stream);
