#pragma once

#include <cstdint>
#include <string>

namespace quillory::test {

// A file open for reading as the laboratory's software may hold it: on Windows without sharing
// delete, so that while it is open the file can be neither removed nor renamed over.
class ReaderHandle {
public:
    explicit ReaderHandle(const std::string& path);
    ~ReaderHandle();
    ReaderHandle(const ReaderHandle&) = delete;
    ReaderHandle& operator=(const ReaderHandle&) = delete;

    bool isOpen() const;

private:
    std::intptr_t handle_;
};

} // namespace quillory::test
