#include "settings/Options.h"

#include <thread>

namespace quillory {

std::string readRequiredOption(const SettingsFile& settings, const OptionKey& key,
                               std::chrono::milliseconds patience) {
    const auto giveUp = std::chrono::steady_clock::now() + patience;
    for (;;) {
        std::string value = readOption(settings, key);
        if (!value.empty() || std::chrono::steady_clock::now() >= giveUp)
            return value;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace quillory
