// The registry store on any bytes: values are read from it, one is written,
// and every line the write did not replace must come back as it was.
#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/registry.h"
#include "scratch_folder.h"

namespace {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

std::string read_store() {
    std::ifstream in(host_registry_path(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    if (!fuzz_scratch::enter("dunmere") || size > (1u << 20)) return 0;
    setenv("XDG_CONFIG_HOME", fuzz_scratch::folder_name(), 1);
    if (!fuzz_scratch::write_file("dunmere/registry", data, size)) return 0;

    char out[256];
    for (const char* name : {"DirTree", "DATATREE", "VidTree", "", "#", "a=b"}) host_registry_get(name, out, sizeof out);
    const std::vector<std::string> before = lines_of(read_store());
    if (!host_registry_set("DirTree", "C:\\Games\\Dunmere\\")) return 0;
    if (!host_registry_get("dirtree", out, sizeof out) || std::string(out) != "C:\\Games\\Dunmere\\") std::abort();
    // At most one line changed or one was added; all others stand as they were.
    const std::vector<std::string> after = lines_of(read_store());
    if (after.size() != before.size() && after.size() != before.size() + 1) std::abort();
    size_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i) changed += before[i] != after[i] ? 1 : 0;
    if (changed > 1 || (changed == 1 && after.size() != before.size())) std::abort();
    return 0;
}
