#include "shell/save_file.h"

#include "platform/files.h"
#include "shell/saved_games.h"

// stand-in: writes the header bytes alone, so a save shows in the menu.
void save_write_game(i32 slot, const u8* header) {
    char path[64];
    save_menu_slot_path(slot, path, sizeof path);
    plat_write_file(path, header, header[1]);
}
