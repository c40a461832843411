#pragma once

#include "platform/File.h"
#include "platform/FileSystem.h"
#include "platform/dbase/DbfTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillory::dbase {

// The memo file of a table: a 512-byte header, then memos in whole blocks, each led by an 8-byte
// block header that gives its length, so any bytes can be stored (dBASE IV .dbt: marker FF FF 08
// 00 and the length with the header, little-endian; Visual FoxPro .fpt: type and length,
// big-endian). New memos always go after the last one, and only then does the header's
// next-free-block number move, so a crash leaves at most unused blocks behind. "After the last
// one" means after the file's end whenever the next-free number points lower, so a damaged header
// never makes a memo overwrite another. Blocks that no record uses any more are given back only
// by moving memos down and cutting the file (Table::reclaimMemoSpace()). The caller serialises all
// access (Table holds its data lock).
class MemoFile {
public:
    static constexpr std::uint64_t kHeaderSize = 512;

    MemoFile(std::string path, Format format, platform::File::Mode mode);

    // The bytes of an empty memo file. tableName (the table's file name without its extension)
    // goes into the dBASE IV header, as dBASE writes it there.
    static std::string emptyFile(Format format, std::string_view tableName);

    // The memo file of the table at tablePath: same name, extension .dbt or .fpt, in the letter
    // case of the table's extension unless only the other case exists.
    static std::string pathFor(const std::string& tablePath, Format format);
    // Whether a memo file for tablePath exists in either letter case; one look fewer than
    // asking pathFor() and then whether its answer exists.
    static bool existsFor(const std::string& tablePath, Format format);
    // The identity of the memo file pathFor() names, or nothing when that is no regular file;
    // one look when the file is in the expected letter case.
    static std::optional<platform::FileIdentity> identityFor(const std::string& tablePath,
                                                             Format format);

    const std::string& path() const { return file_.path(); }
    // Block 0 stands for the empty memo. Throws quillory::Error when the block does not hold a
    // complete memo inside the file.
    std::string read(std::uint32_t block) const;
    // Stores data (nothing for an empty memo) and returns its block number.
    std::uint32_t append(std::string_view data);
    // Stores several memos with one write, in order; their block numbers (0 for empty ones).
    std::vector<std::uint32_t> appendAll(const std::vector<std::string_view>& memos);
    // Back to an empty memo file.
    void reset();
    void sync() { file_.sync(); }

    // For moving memos (see Table::reclaimMemoSpace()), in whole blocks.
    std::uint32_t blockSize() const { return blockSize_; }
    // The first block after the file header.
    std::uint32_t firstBlock() const;
    // The blocks up to the file's end, a last block cut short counted whole.
    std::uint64_t blocksInFile() const;
    // The blocks that the memo at block takes, its block header included. Throws as read() does.
    std::uint32_t blocksTaken(std::uint32_t block) const;
    // The blocks that storing length bytes takes (none for an empty memo).
    std::uint64_t blocksFor(std::uint64_t length) const;
    // count blocks from block, as far as the file reaches.
    std::string readBlocks(std::uint32_t block, std::uint32_t count) const;
    // Writes bytes at block, where no record points; the next-free number stays.
    void writeBlocks(std::uint32_t block, std::string_view bytes);
    // Ends the file at block: the next-free number first, so that a crash before the file is cut
    // leaves a number below the file's end, which appends do not trust.
    void cutAt(std::uint32_t block);

private:
    std::string blocksOf(std::string_view data) const;
    std::uint64_t memoLength(std::uint32_t block) const;
    std::uint32_t nextFreeBlock() const;
    void setNextFreeBlock(std::uint32_t block);

    platform::File file_;
    Format format_;
    std::uint32_t blockSize_ = 0;
    mutable std::uint64_t knownSize_ = 0;
};

} // namespace quillory::dbase
