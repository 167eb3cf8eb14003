#pragma once
// A test suite whose copies of the game play on one copy of the demo data set
// made for the whole suite, without the loading strip: its slide takes a
// hundred frames each time a waiting screen shows, which is most of what a
// copy costs, and decides nothing.
#include <cstdio>
#include <string>

#include "support/harness.h"

template <typename Base>
class NetPeerDataSuite : public Base {
protected:
    // "" when the demo data set could not be copied.
    static inline std::string data_;
    static inline TempFolder* data_folder_ = nullptr;
    static void SetUpTestSuite() {
        data_folder_ = new TempFolder;
        if (!copy_demo_data(data_folder_->root())) return;
        std::remove((data_folder_->root() + "/data/tgas/strip.tga").c_str());
        data_ = data_folder_->root();
    }
    static void TearDownTestSuite() {
        delete data_folder_;
        data_folder_ = nullptr;
        data_.clear();
    }
};
