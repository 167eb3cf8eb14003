// What the generator wrote, counted at its end: the files under the folder
// and their bytes, for the log of whoever ran it.
#include <cstdio>
#include <filesystem>

#include "demo.h"

DemoDataSetSize demo_data_set_size(const std::string& root) {
    DemoDataSetSize size;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        ++size.files;
        size.bytes += it->file_size(ec);
    }
    return size;
}

void demo_report_data_set(const std::string& root) {
    const DemoDataSetSize size = demo_data_set_size(root);
    std::printf("demo data written to %s: %llu files, %llu bytes (%.1f MiB)\n", root.c_str(),
                static_cast<unsigned long long>(size.files), static_cast<unsigned long long>(size.bytes),
                static_cast<double>(size.bytes) / (1024.0 * 1024.0));
}
