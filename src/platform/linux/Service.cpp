/*
 * Linux stubs of the Windows service calls: each throws the same Error, so none of them returns.
 */
#include "platform/Service.h"

#include "core/Error.h"

namespace quillory::platform::service {

namespace {

[[noreturn]] void noServiceManager() {
    throw Error("there are Windows services only on Windows; on Linux, systemd's "
                "quillory-serve.service runs serve");
}

} // namespace

void install(const std::string&, const std::string&, const std::string&, const std::string&) {
    noServiceManager();
}

bool remove(const std::string&) {
    // noServiceManager is [[noreturn]], which lets these functions end without a return statement.
    noServiceManager();
}

int run(const std::string&, const Work&) {
    noServiceManager();
}

} // namespace quillory::platform::service
