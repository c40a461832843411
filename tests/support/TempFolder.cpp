#include "support/TempFolder.h"

#include <chrono>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace quillory::test {

namespace fs = std::filesystem;

TempFolder::TempFolder() {
    // Test programs run side by side (ctest --parallel), so a name is drawn until one is free.
    std::mt19937_64 random(
        std::random_device{}() ^
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path candidate =
            base / ("quillory-test-" + std::to_string(random() % 1000000000));
        if (fs::create_directory(candidate)) {
            path_ = candidate.string();
            return;
        }
    }
    throw std::runtime_error("no free temporary folder name in " + base.string());
}

TempFolder::~TempFolder() {
    std::error_code ignored; // a test that failed half-way must not throw again from here
    fs::remove_all(path_, ignored);
}

std::string TempFolder::file(std::string_view name) const {
    // Joined as bytes: names in Windows-1252 must reach the code under test as they are.
    return path_ + static_cast<char>(fs::path::preferred_separator) + std::string(name);
}

} // namespace quillory::test
