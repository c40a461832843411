/*
 * On Linux, a plain read-only open; handle_ holds the descriptor, -1 when the open fails.
 */
#include "support/ReaderHandle.h"

#include <fcntl.h>
#include <unistd.h>

namespace quillory::test {

ReaderHandle::ReaderHandle(const std::string& path) : handle_(::open(path.c_str(), O_RDONLY)) {}

ReaderHandle::~ReaderHandle() {
    if (isOpen())
        ::close(static_cast<int>(handle_));
}

bool ReaderHandle::isOpen() const {
    return handle_ >= 0;
}

} // namespace quillory::test
