#pragma once

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace quillory::test {

// A settings file "Quillory.NFO" in a folder of its own, with raw access to its bytes.
class SettingsFileTest : public ::testing::Test {
protected:
    std::string path() const { return dir_.file("Quillory.NFO"); }

    void put(const std::string& bytes) const { std::ofstream(path(), std::ios::binary) << bytes; }
    std::string bytes() const {
        std::ifstream in(path(), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    TempFolder dir_;
};

} // namespace quillory::test
