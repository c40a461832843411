/*
 * Keeps two INI sections in one file beside the settings file: the summary of the last cycle that
 * ended and a note of a cycle under way. textOf() turns both into text, and lastCycleIn() and
 * underWayIn() read each back on its own. CycleUnderWayNote keeps the last cycle it read, adds its
 * own section and rewrites the whole file as counts change; LastCycleFile::write() at the cycle's
 * end writes only the last cycle, which drops the note.
 */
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
constexpr const char* underWaySection = "CycleUnderWay";

std::string oneLine(std::string text) {
    // Line breaks become spaces, so a value such as a multi-line error text stays on its key's one
    // line.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return text;
}

std::string firstProblem(const CycleSummary& s) {
    // Checked in this order, so a cycle error outranks a list error, and both outrank the first
    // reason of any tally.
    for (const std::string* text :
         {&s.cycleError, &s.listError, &s.notRead.firstReason, &s.notDelivered.firstReason,
          &s.notRecorded.firstReason, &s.notBuilt.firstReason, &s.badName.firstReason})
        if (!text->empty())
            return *text;
    return s.listFailed ? "the chart list could not be collected" : "";
}

std::optional<std::size_t> number(std::string_view text, std::string_view in,
                                  std::string_view key) {
    const auto value = iniReadValue(text, in, key);
    // A value that does not parse as a number, or is too large, counts as absent rather than
    // failing the read.
    try {
        return value ? std::optional<std::size_t>(std::stoul(*value)) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::size_t number(std::string_view text, std::string_view key) {
    return number(text, section, key).value_or(0);
}

std::optional<LastCycle> lastCycleIn(const std::string& text) {
    LastCycle c;
    const auto started = iniReadValue(text, section, "Started");
    if (!started)
        return std::nullopt; // only a cycle under way has noted itself
    c.started = *started;
    c.collected = number(text, "Collected");
    c.written = number(text, "Written");
    c.unchanged = number(text, "Unchanged");
    c.failed = number(text, "Failed");
    c.waiting = number(text, "Waiting");
    // An absent Ok reads as true and an absent Stopped as false, the struct's own defaults.
    c.ok = iniReadValue(text, section, "Ok").value_or("1") == "1";
    c.stopped = iniReadValue(text, section, "Stopped").value_or("0") == "1";
    c.problem = iniReadValue(text, section, "Problem").value_or("");
    return c;
}

std::optional<CycleUnderWay> underWayIn(const std::string& text) {
    const auto started = iniReadValue(text, underWaySection, "Started");
    if (!started)
        return std::nullopt;
    CycleUnderWay c;
    c.started = *started;
    c.collected = number(text, underWaySection, "Collected");
    c.handled = number(text, underWaySection, "Handled").value_or(0);
    return c;
}

// Throws quillory::Error when a value cannot be stored.
std::string textOf(const LastCycleFile::Contents& contents) {
    std::string text;
    const auto put = [&text](const char* in, std::string_view key, const std::string& value) {
        text = iniWriteValue(text, in, key, oneLine(value));
    };
    if (const auto& c = contents.last) {
        put(section, "Started", c->started);
        put(section, "Collected", std::to_string(c->collected));
        put(section, "Written", std::to_string(c->written));
        put(section, "Unchanged", std::to_string(c->unchanged));
        put(section, "Failed", std::to_string(c->failed));
        put(section, "Waiting", std::to_string(c->waiting));
        put(section, "Ok", c->ok ? "1" : "0");
        put(section, "Stopped", c->stopped ? "1" : "0");
        put(section, "Problem", c->problem);
    }
    if (const auto& u = contents.underWay) {
        put(underWaySection, "Started", u->started);
        // Left out until the chart list is collected, so underWayIn() reads it back as nothing.
        if (u->collected)
            put(underWaySection, "Collected", std::to_string(*u->collected));
        put(underWaySection, "Handled", std::to_string(u->handled));
    }
    return text;
}

std::size_t handledOf(const CycleSummary& s) {
    return s.written + s.unchanged + s.failed();
}

} // namespace

LastCycle LastCycle::of(const CycleSummary& s, std::string started) {
    LastCycle c;
    c.started = std::move(started);
    c.collected = s.collected;
    c.written = s.written;
    c.unchanged = s.unchanged;
    c.failed = s.failed();
    const std::size_t handled = handledOf(s);
    // Collected 10 and handled 7 gives 3 waiting; a handled count above collected gives 0 rather
    // than wrapping.
    c.waiting = s.collected > handled ? s.collected - handled : 0;
    // Charts that failed to build or had no valid file name lower no flag here, though
    // firstProblem() may still report them.
    c.ok = s.cycleError.empty() && !s.listFailed && s.notDelivered.count == 0 &&
           s.notRead.count == 0 && s.notRecorded.count == 0;
    c.stopped = s.stopped;
    c.problem = firstProblem(s);
    return c;
}

std::string LastCycleFile::pathBeside(const std::string& settingsPath) {
    return platform::fileBeside(settingsPath, "LastCycle.ini");
}

bool LastCycleFile::write(const std::string& settingsPath, const LastCycle& cycle) {
    // With no under-way part, this write removes any note a cycle left.
    return writeContents(settingsPath, {cycle, std::nullopt});
}

bool LastCycleFile::writeContents(const std::string& settingsPath, const Contents& contents) {
    std::string text;
    try {
        // A value that cannot be stored becomes false, so callers only check the result.
        text = textOf(contents);
    } catch (const std::exception&) {
        return false;
    }
    return platform::replaceWholeFile(pathBeside(settingsPath), text);
}

std::optional<LastCycle> LastCycleFile::read(const std::string& settingsPath) {
    return readContents(settingsPath).last;
}

LastCycleFile::Contents LastCycleFile::readContents(const std::string& settingsPath) {
    const std::string path = pathBeside(settingsPath);
    const platform::WholeFileRead file = platform::readWholeFile(path);
    // A missing file means no cycle has noted itself: both parts are empty.
    if (file.status == platform::WholeFileRead::Status::Missing)
        return {};
    if (file.status == platform::WholeFileRead::Status::Failed)
        throw Error("cannot read " + path);
    return {lastCycleIn(file.bytes), underWayIn(file.bytes)};
}

CycleUnderWayNote::CycleUnderWayNote(std::string settingsPath, std::string started)
    : settingsPath_(std::move(settingsPath)) {
    try {
        // If this read fails, the notes written until the cycle ends lack the last cycle.
        contents_.last = LastCycleFile::read(settingsPath_);
    } catch (const std::exception&) {
        // Then the note stands alone; the cycle's end writes the file whole again.
    }
    contents_.underWay = CycleUnderWay{std::move(started), std::nullopt, 0};
    write();
}

void CycleUnderWayNote::update(const CycleSummary& summary) {
    // The constructor always sets underWay, so this is never empty.
    CycleUnderWay& noted = *contents_.underWay;
    const std::size_t handled = handledOf(summary);
    // No note while the list is still read (collected 0) or when the counts have not moved.
    if (summary.collected == 0 ||
        (noted.collected == summary.collected && noted.handled == handled))
        return;
    const auto now = std::chrono::steady_clock::now();
    // A new collected count is written at once; a changed handled count alone waits until kEvery
    // has passed since the last write, so charts handled within that second are noted together.
    if (noted.collected == summary.collected && now - notedAt_ < kEvery)
        return;
    noted.collected = summary.collected;
    noted.handled = handled;
    write();
}

void CycleUnderWayNote::write() {
    // Stamped before the write, so a failed write is not tried again before kEvery either.
    notedAt_ = std::chrono::steady_clock::now();
    if (!LastCycleFile::writeContents(settingsPath_, contents_))
        kept_ = false;
}

} // namespace quillory
