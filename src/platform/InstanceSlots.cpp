#include "platform/InstanceSlots.h"

#include <cstdint>
#include <cstdio>

// What InstanceSlots does alike on every system; the rest is in linux/ and win/.
namespace quillory::platform {

// FNV-1a, 64 bits: enough to keep the programs of one machine apart.
std::string InstanceSlots::shortName() const {
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char c : name_) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return std::string("quillory-") + text;
}

} // namespace quillory::platform
