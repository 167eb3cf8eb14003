// Packs part of the demo set into data\bigfile.dat, so that every run reads
// through the archive as well as from loose files.
#include <string>
#include <vector>

#include "demo.h"
#include "platform/archive_writer.h"
#include "platform/files.h"

namespace {

// The translation tables are read before the archive directory is loaded, so
// their loose copies stay; the packed copies show the archive taking
// precedence once it is open.
const char* const PACKED_FILES[] = {"data\\msgtable.bin", "data\\msglook.bin"};

// Lines end in CR LF and the last has no line end, as text members made on
// the authoring machines do.
const char DEMO_NOTE[] =
    "; Dunmere demo data set\r\n"
    "; Packed by the demo generator; everything here is made by the game's own writers.\r\n"
    "VERSION 1";

} // namespace

int demo_write_archive(const std::string& root) {
    std::vector<std::string> bytes;
    std::vector<ArchiveMemberSource> members;
    bytes.reserve(sizeof PACKED_FILES / sizeof PACKED_FILES[0]);
    for (const char* name : PACKED_FILES) {
        const std::string loose = root + "/" + name;
        const u32 size = plat_loose_file_size(loose.c_str());
        if (!size) continue; // that writer has nothing to give yet
        bytes.emplace_back(size, '\0');
        if (plat_read_data_file(loose.c_str(), bytes.back().data()) != size) return 0;
        members.push_back({name, bytes.back().data(), size});
    }
    members.push_back({"data\\demo.txt", DEMO_NOTE, sizeof DEMO_NOTE - 1});
    const std::string archive = root + "/data/bigfile.dat";
    return plat_write_archive(archive.c_str(), members.data(), static_cast<i32>(members.size()));
}
