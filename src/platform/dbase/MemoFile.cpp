#include "platform/dbase/MemoFile.h"

#include "core/AsciiCase.h"
#include "core/Endian.h"
#include "core/Error.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <utility>

namespace quillory::dbase {

namespace {

constexpr std::uint32_t kDBase4BlockSize = 512;
constexpr std::uint32_t kFoxProBlockSize = 64;
constexpr std::size_t kBlockHeader = 8;
const std::string kDBase4Marker("\xFF\xFF\x08\x00", 4);
constexpr std::uint32_t kFoxProText = 1;
// dbfread reads 8 bytes past the end of a dBASE IV memo and cuts what it got at this byte.
// Our reader goes by the stored length alone.
constexpr char kDBase4Terminator = 0x1F;

} // namespace

MemoFile::MemoFile(std::string path, Format format, platform::File::Mode mode)
    : file_(std::move(path), mode), format_(format) {
    if (file_.size() < kHeaderSize)
        throw Error(file_.path() + ": the memo file header is incomplete");
    const std::string header = file_.read(0, kHeaderSize);
    const bool dbase = format_ == Format::DBase4;
    const std::uint32_t stated = dbase ? readLe16(header.data() + 20) : readBe16(header.data() + 6);
    // Other sizes are valid dBASE, but this program never writes them: a header that gives one is
    // damaged, and every memo pointer would be read at the wrong place.
    blockSize_ = dbase ? kDBase4BlockSize : kFoxProBlockSize;
    if (stated != blockSize_)
        throw Error(file_.path() + ": memo block size " + std::to_string(stated) + " is not " +
                    std::to_string(blockSize_) + " as this program writes it");
}

std::string MemoFile::emptyFile(Format format, std::string_view tableName) {
    std::string header(kHeaderSize, '\0');
    if (format == Format::DBase4) {
        writeLe32(header.data(), 1);
        const std::string name = ascii::uppered(tableName.substr(0, 8));
        header.replace(8, name.size(), name);
        writeLe16(header.data() + 20, kDBase4BlockSize);
    } else {
        writeBe32(header.data(), kHeaderSize / kFoxProBlockSize);
        writeBe16(header.data() + 6, kFoxProBlockSize);
    }
    return header;
}

namespace {

// The memo file's name in the letter case of the table's extension, and in the other case.
std::pair<std::string, std::string> memoNames(const std::string& tablePath, Format format) {
    const std::size_t slash = tablePath.rfind('/');
    std::size_t dot = tablePath.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        dot = tablePath.size();
    const std::string stem = tablePath.substr(0, dot);
    const bool upperCase = dot + 1 < tablePath.size() && ascii::isUpper(tablePath[dot + 1]);
    const std::string lower = format == Format::DBase4 ? ".dbt" : ".fpt";
    const std::string upper = format == Format::DBase4 ? ".DBT" : ".FPT";
    return {stem + (upperCase ? upper : lower), stem + (upperCase ? lower : upper)};
}

} // namespace

std::string MemoFile::pathFor(const std::string& tablePath, Format format) {
    auto [preferred, other] = memoNames(tablePath, format);
    return platform::exists(preferred) || !platform::exists(other) ? preferred : other;
}

bool MemoFile::existsFor(const std::string& tablePath, Format format) {
    const auto [preferred, other] = memoNames(tablePath, format);
    return platform::exists(preferred) || platform::exists(other);
}

std::optional<platform::FileIdentity> MemoFile::identityFor(const std::string& tablePath,
                                                            Format format) {
    if (auto identity = platform::regularFileIdentity(memoNames(tablePath, format).first))
        return identity;
    return platform::regularFileIdentity(pathFor(tablePath, format));
}

std::uint32_t MemoFile::firstBlock() const {
    return static_cast<std::uint32_t>((kHeaderSize + blockSize_ - 1) / blockSize_);
}

// The blocks up to the file's end, a last block cut short counted whole.
std::uint64_t MemoFile::blocksInFile() const {
    knownSize_ = file_.size();
    return (knownSize_ + blockSize_ - 1) / blockSize_;
}

std::uint32_t MemoFile::nextFreeBlock() const {
    const std::string bytes = file_.read(0, 4);
    return format_ == Format::VisualFoxPro ? readBe32(bytes.data()) : readLe32(bytes.data());
}

void MemoFile::setNextFreeBlock(std::uint32_t block) {
    std::string bytes(4, '\0');
    if (format_ == Format::VisualFoxPro)
        writeBe32(bytes.data(), block);
    else
        writeLe32(bytes.data(), block);
    file_.write(0, bytes);
}

// The length of the memo data at block, checked to lie inside the file.
std::uint64_t MemoFile::memoLength(std::uint32_t block) const {
    const std::string where = path() + ": memo block " + std::to_string(block);
    const std::uint64_t offset = std::uint64_t(block) * blockSize_;
    if (offset < kHeaderSize)
        throw Error(where + " lies inside the file header");
    // The file only grows between compactions, so its size is looked up again only when a memo
    // reaches past it.
    if (offset + kBlockHeader > knownSize_)
        knownSize_ = file_.size();
    if (offset + kBlockHeader > knownSize_)
        throw Error(where + " lies past the end of the file");
    const std::string header = file_.read(offset, kBlockHeader);
    std::uint64_t length = 0;
    if (format_ == Format::DBase4) {
        if (header.compare(0, 3, kDBase4Marker, 0, 3) != 0)
            throw Error(where + " does not start a memo");
        length = readLe32(header.data() + 4);
        if (length < kBlockHeader)
            throw Error(where + " gives an impossible length");
        length -= kBlockHeader;
    } else {
        length = readBe32(header.data() + 4);
    }
    if (offset + kBlockHeader + length > knownSize_)
        knownSize_ = file_.size();
    if (offset + kBlockHeader + length > knownSize_)
        throw Error(where + " runs past the end of the file");
    return length;
}

std::string MemoFile::read(std::uint32_t block) const {
    if (block == 0)
        return {};
    const std::uint64_t length = memoLength(block);
    return file_.read(std::uint64_t(block) * blockSize_ + kBlockHeader,
                      static_cast<std::size_t>(length));
}

std::uint32_t MemoFile::blocksTaken(std::uint32_t block) const {
    return static_cast<std::uint32_t>(std::max<std::uint64_t>(1, blocksFor(memoLength(block))));
}

// As blocksOf() lays a memo out; dBASE IV's end mark may reach into one block more.
std::uint64_t MemoFile::blocksFor(std::uint64_t length) const {
    if (length == 0)
        return 0;
    const std::uint64_t bytes = kBlockHeader + length + (format_ == Format::DBase4 ? 1 : 0);
    return (bytes + blockSize_ - 1) / blockSize_;
}

std::string MemoFile::readBlocks(std::uint32_t block, std::uint32_t count) const {
    std::string bytes(std::size_t(count) * blockSize_, '\0');
    bytes.resize(file_.readSome(std::uint64_t(block) * blockSize_, bytes.data(), bytes.size()));
    return bytes;
}

void MemoFile::writeBlocks(std::uint32_t block, std::string_view bytes) {
    file_.write(std::uint64_t(block) * blockSize_, bytes);
}

void MemoFile::cutAt(std::uint32_t block) {
    block = std::max(block, firstBlock());
    setNextFreeBlock(block);
    knownSize_ = std::uint64_t(block) * blockSize_;
    file_.truncate(knownSize_);
}

// One memo in its blocks: the block header, the data, padding to whole blocks.
std::string MemoFile::blocksOf(std::string_view data) const {
    if (data.size() > 0xFFFFFFFFu - kBlockHeader)
        throw Error(path() + ": a memo of " + std::to_string(data.size()) + " bytes is too long");
    const bool dbase = format_ == Format::DBase4;
    std::string bytes(kBlockHeader, '\0');
    if (dbase) {
        bytes.replace(0, 4, kDBase4Marker);
        writeLe32(bytes.data() + 4, static_cast<std::uint32_t>(data.size() + kBlockHeader));
    } else {
        writeBe32(bytes.data(), kFoxProText);
        writeBe32(bytes.data() + 4, static_cast<std::uint32_t>(data.size()));
    }
    bytes.append(data);
    if (dbase)
        bytes.push_back(kDBase4Terminator);
    bytes.resize((bytes.size() + blockSize_ - 1) / blockSize_ * blockSize_, '\0');
    return bytes;
}

std::uint32_t MemoFile::append(std::string_view data) {
    return appendAll({data}).front();
}

std::vector<std::uint32_t> MemoFile::appendAll(const std::vector<std::string_view>& memos) {
    // A next-free number that points lower than the file's end (damaged, or left by a crash) is
    // not trusted: a memo must never overwrite the header or memos that records still use.
    const std::uint64_t first =
        std::max({std::uint64_t(nextFreeBlock()), std::uint64_t(firstBlock()), blocksInFile()});
    std::vector<std::uint32_t> blocks;
    blocks.reserve(memos.size());
    std::string bytes;
    for (const std::string_view data : memos) {
        if (data.empty()) {
            blocks.push_back(0);
            continue;
        }
        const std::uint64_t block = first + bytes.size() / blockSize_;
        if (block > 0xFFFFFFFFu)
            throw Error(path() + ": the memo file is full");
        blocks.push_back(static_cast<std::uint32_t>(block));
        bytes += blocksOf(data);
    }
    if (bytes.empty())
        return blocks;
    const std::uint64_t next = first + bytes.size() / blockSize_;
    if (next > 0xFFFFFFFFu)
        throw Error(path() + ": the memo file is full");
    file_.write(first * blockSize_, bytes);
    setNextFreeBlock(static_cast<std::uint32_t>(next));
    return blocks;
}

void MemoFile::reset() {
    cutAt(firstBlock());
}

} // namespace quillory::dbase
