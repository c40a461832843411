/*
 * Claims numbered instance slots of one program by taking lock files in a runtime folder, and
 * names each slot's local socket. The constructor makes the program path canonical once. tryClaim
 * and socketName build names of the same shape, so slot 3 gives "<folder>/<shortName>.3.lock" and
 * "<folder>/<shortName>.3.socket". A claimed slot stays held as long as the returned Slot, which
 * owns the LockFile.
 */
#include "platform/InstanceSlots.h"

#include "platform/files/LockFile.h"
#include "platform/linux/RuntimeFolder.h"

#include <filesystem>
#include <system_error>

namespace quillory::platform {

namespace {

// The same file reached through a link or a path with "." or ".." is the same program.
std::string canonicalPath(const std::string& path) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    if (error)
        canonical = std::filesystem::absolute(path, error);
    return error ? path : canonical.string();
}

class LockedSlot final : public InstanceSlots::Slot {
public:
    explicit LockedSlot(std::unique_ptr<LockFile> lock) : lock_(std::move(lock)) {}

private:
    std::unique_ptr<LockFile> lock_;
};

} // namespace

InstanceSlots::InstanceSlots(const std::string& programPath, const std::string& lockFolder)
    : name_(canonicalPath(programPath)),
      folder_(lockFolder.empty() ? runtimeFolder() : lockFolder) {}

std::unique_ptr<InstanceSlots::Slot> InstanceSlots::tryClaim(unsigned slot) const {
    const std::string path = folder_ + "/" + shortName() + "." + std::to_string(slot) + ".lock";
    auto lock = LockFile::tryAcquire(path);
    // When the lock cannot be taken, nullptr tells the caller to try another slot number.
    if (!lock)
        return nullptr;
    return std::make_unique<LockedSlot>(std::move(lock));
}

std::string InstanceSlots::socketName(unsigned slot) const {
    return folder_ + "/" + shortName() + "." + std::to_string(slot) + ".socket";
}

} // namespace quillory::platform
