#include "platform/File.h"

#include "platform/FileSystem.h"

// What File does alike on every system; the rest is in linux/ and win/.
namespace quillory::platform {

std::string File::read(std::uint64_t offset, std::size_t length) const {
    std::string bytes(length, '\0');
    if (readSome(offset, bytes.data(), length) != length)
        throw FileError(path_ + ": the file ends before offset " + std::to_string(offset + length),
                        "the file ends too soon", {}, FileError::Cause::Other);
    return bytes;
}

void File::renameTo(const std::string& to) {
    renameReplacing(path_, to);
    path_ = to;
    syncFolderOf(to);
}

} // namespace quillory::platform
