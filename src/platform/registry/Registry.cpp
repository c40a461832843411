#include "platform/registry/Registry.h"

// What both systems share; filePath() and readString() are each system's own.
namespace quillory::platform {

Registry Registry::system() {
    return Registry(filePath(Hive::CurrentUser), filePath(Hive::LocalMachine));
}

Registry::Registry(std::string currentUserFile, std::string localMachineFile)
    : currentUserFile_(std::move(currentUserFile)), localMachineFile_(std::move(localMachineFile)) {
}

const std::string& Registry::file(Hive hive) const {
    return hive == Hive::CurrentUser ? currentUserFile_ : localMachineFile_;
}

} // namespace quillory::platform
