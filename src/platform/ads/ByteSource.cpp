/*
 * Supplies the two ByteSource kinds: one reading an opened file with positioned reads and one over
 * a string held in memory, plus readExactly() for reads that must be whole. The file source turns
 * each platform FileError into an Error naming the file; only the memory source lends bytes in
 * place through viewAt(), so file reads are always copies.
 */
#include "platform/ads/ByteSource.h"

#include "core/Error.h"
#include "platform/File.h"

#include <algorithm>
#include <cstring>

namespace quillory::ads {
namespace {

// Each call reaches the file, so size() sees the file grow or shrink between calls.
class FileSource final : public ByteSource {
public:
    explicit FileSource(platform::File file) : ByteSource(file.path()), file_(std::move(file)) {}

    std::uint64_t size() const override {
        try {
            return file_.size();
        } catch (const platform::FileError& e) {
            throw Error(name() + " cannot be read: " + e.reason());
        }
    }

    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size) const override {
        try {
            return file_.readSome(offset, buffer, size);
        } catch (const platform::FileError& e) {
            throw Error(name() + " cannot be read: " + e.reason());
        }
    }

private:
    platform::File file_;
};

// A file whose identity cannot be read counts as not regular.
bool isRegularFile(const platform::File& file) {
    try {
        return file.regularFileIdentity().has_value();
    } catch (const platform::FileError&) {
        return false;
    }
}

class MemorySource final : public ByteSource {
public:
    MemorySource(std::string name, std::string bytes)
        : ByteSource(std::move(name)), bytes_(std::move(bytes)) {}

    std::uint64_t size() const override { return bytes_.size(); }

    // A read at or past the end gives 0, one across it is cut short: with 100 bytes held, 20 asked
    // at offset 90 give 10.
    std::size_t readAt(std::uint64_t offset, char* buffer, std::size_t size) const override {
        if (offset >= bytes_.size())
            return 0;
        const std::size_t n = std::min<std::uint64_t>(size, bytes_.size() - offset);
        std::memcpy(buffer, bytes_.data() + offset, n);
        return n;
    }

    std::optional<View> viewAt(std::uint64_t offset, std::size_t size) const override {
        // Written as a subtraction so that offset plus size cannot overflow; keep stays empty
        // since the source holds the bytes itself.
        if (offset > bytes_.size() || size > bytes_.size() - offset)
            return std::nullopt;
        return View{bytes_.data() + offset, nullptr};
    }

private:
    std::string bytes_;
};

} // namespace

std::unique_ptr<ByteSource> openFileSource(const std::string& path) {
    using Cause = platform::FileError::Cause;
    platform::File file;
    try {
        file = platform::File(path, platform::File::Mode::ReadOnly);
    } catch (const platform::FileError& e) {
        // A missing file and a path through a file are both reported as not existing.
        if (e.cause() == Cause::Missing || e.cause() == Cause::FileInPath)
            throw Error(path + " does not exist.");
        throw Error(path + " cannot be read: " + e.reason());
    }
    if (!isRegularFile(file))
        throw Error(path + " is not a file.");
    return std::make_unique<FileSource>(std::move(file));
}

std::unique_ptr<ByteSource> memorySource(std::string name, std::string bytes) {
    return std::make_unique<MemorySource>(std::move(name), std::move(bytes));
}

// Any short read is taken for a file cut short while open.
void readExactly(const ByteSource& source, std::uint64_t offset, char* buffer, std::size_t size) {
    const std::size_t n = source.readAt(offset, buffer, size);
    if (n != size)
        throw Error(source.name() + " is shorter than expected: " + std::to_string(size) +
                    " bytes at offset " + std::to_string(offset) + " could not be read (the file " +
                    "may have been cut short while it was open).");
}

} // namespace quillory::ads
