#include "channels/LastCycleFile.h"

#include "channels/NetworkShareCycle.h"
#include "core/Error.h"
#include "core/IniText.h"
#include "platform/files/FileLookup.h"
#include "platform/files/WholeFile.h"

#include <algorithm>

namespace quillory {

namespace {

constexpr const char* section = "LastCycle";

std::string oneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

std::string firstProblem(const CycleSummary& s) {
    for (const std::string* text :
         {&s.cycleError, &s.listError, &s.notRead.firstReason, &s.notDelivered.firstReason,
          &s.notRecorded.firstReason, &s.notBuilt.firstReason, &s.badName.firstReason})
        if (!text->empty())
            return *text;
    return s.listFailed ? "the chart list could not be collected" : "";
}

std::size_t number(std::string_view text, std::string_view key) {
    const auto value = iniReadValue(text, section, key);
    try {
        return value ? std::stoul(*value) : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

LastCycle LastCycle::of(const CycleSummary& s, std::string started) {
    LastCycle c;
    c.started = std::move(started);
    c.collected = s.collected;
    c.written = s.written;
    c.unchanged = s.unchanged;
    c.failed = s.failed();
    c.ok = s.cycleError.empty() && !s.listFailed && s.notDelivered.count == 0 &&
           s.notRead.count == 0 && s.notRecorded.count == 0;
    c.stopped = s.stopped;
    c.problem = firstProblem(s);
    return c;
}

std::string LastCycleFile::pathBeside(const std::string& settingsPath) {
    return platform::fileBeside(settingsPath, "LastCycle.ini");
}

bool LastCycleFile::write(const std::string& settingsPath, const LastCycle& c) {
    std::string text = "[LastCycle]\n";
    const auto put = [&text](std::string_view key, const std::string& value) {
        text = iniWriteValue(text, section, key, oneLine(value));
    };
    try {
        put("Started", c.started);
        put("Collected", std::to_string(c.collected));
        put("Written", std::to_string(c.written));
        put("Unchanged", std::to_string(c.unchanged));
        put("Failed", std::to_string(c.failed));
        put("Ok", c.ok ? "1" : "0");
        put("Stopped", c.stopped ? "1" : "0");
        put("Problem", c.problem);
    } catch (const std::exception&) {
        return false;
    }
    return platform::replaceWholeFile(pathBeside(settingsPath), text);
}

std::optional<LastCycle> LastCycleFile::read(const std::string& settingsPath) {
    const std::string path = pathBeside(settingsPath);
    const platform::WholeFileRead file = platform::readWholeFile(path);
    if (file.status == platform::WholeFileRead::Status::Missing)
        return std::nullopt;
    if (file.status == platform::WholeFileRead::Status::Failed)
        throw Error("cannot read " + path);
    const std::string& text = file.bytes;
    LastCycle c;
    c.started = iniReadValue(text, section, "Started").value_or("");
    c.collected = number(text, "Collected");
    c.written = number(text, "Written");
    c.unchanged = number(text, "Unchanged");
    c.failed = number(text, "Failed");
    c.ok = iniReadValue(text, section, "Ok").value_or("1") == "1";
    c.stopped = iniReadValue(text, section, "Stopped").value_or("0") == "1";
    c.problem = iniReadValue(text, section, "Problem").value_or("");
    return c;
}

} // namespace quillory
