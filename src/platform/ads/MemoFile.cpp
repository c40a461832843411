/*
 * Reads memo contents as byte ranges of a block-addressed file, and derives a memo file's path
 * from its table's path. The block size comes from the header, which is read once in the
 * constructor; read uses it to turn a block number into a byte offset.
 */
#include "platform/ads/MemoFile.h"

#include "core/AsciiCase.h"
#include "core/Endian.h"
#include "core/Error.h"
#include "platform/ads/ByteSource.h"

namespace quillory::ads {

MemoFile::MemoFile(std::unique_ptr<ByteSource> source) : source_(std::move(source)) {
    char head[8];
    if (source_->readAt(0, head, sizeof head) != sizeof head)
        throw Error(source_->name() + ": the memo file header is cut short; it is damaged.");
    // Bytes 4 to 7 hold the block size, big-endian. A size of 0 is refused because every block
    // would then map to offset 0.
    blockSize_ = readBe32(head + 4);
    if (blockSize_ == 0)
        throw Error(source_->name() + ": the memo file has a block size of 0; it is damaged.");
}

MemoFile::~MemoFile() = default;

std::string MemoFile::read(std::uint32_t block, std::uint32_t length) const {
    // Computed in 64 bits, so large block numbers cannot wrap; for example block 3 with 64-byte
    // blocks starts at byte 192.
    const std::uint64_t offset = std::uint64_t(block) * blockSize_;
    // Checked before allocating: a damaged pointer may claim up to 4 GiB.
    if (offset + length > source_->size())
        throw Error(source_->name() + ": a memo pointer (block " + std::to_string(block) + ", " +
                    std::to_string(length) +
                    " bytes) lies past the end of the memo file; it is damaged.");
    std::string bytes(length, '\0');
    readExactly(*source_, offset, bytes.data(), bytes.size());
    return bytes;
}

std::string memoPathFor(const std::string& tablePath) {
    // Only a dot after the last slash, with exactly three characters after it, counts as an
    // extension to replace: "T.ADT" gives "T.ADM", while "T", "dir.x/T" and "t.json" get ".adm"
    // appended. The case of the final character sets the case of the new extension.
    const std::size_t dot = tablePath.find_last_of("./");
    if (dot == std::string::npos || tablePath[dot] != '.' || tablePath.size() - dot != 4)
        return tablePath + ".adm";
    const bool upper = ascii::isUpper(tablePath.back());
    return tablePath.substr(0, dot) + (upper ? ".ADM" : ".adm");
}

} // namespace quillory::ads
