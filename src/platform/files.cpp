// Placeholder until the data files and the archive land.
#include "platform/files.h"

void plat_load_archive(const char*) {}
u32 plat_data_file_size(const char*) { return 0; }
u32 plat_read_data_file(const char*, void*) { return 0; }
u32 plat_write_file(const char*, const void*, u32) { return 0; }
FILE* plat_open_data_file(const char*, const char*) { return nullptr; }
char* plat_read_data_line(char*, i32, FILE*) { return nullptr; }
void plat_close_data_file(FILE* f) {
    if (f) std::fclose(f);
}
