/*
 * Implements the channel tests' helpers: a gtest printer for log records, a temporary settings
 * file, an event pump with a deadline, and a parser for the received-bytes note. It also installs
 * one QCoreApplication for the channel test program.
 */
#include "support/ChannelTestSupport.h"
#include "support/ApplicationEnvironment.h"

#include "channels/QueryExchange.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <regex>

namespace quillory {

void PrintTo(const LogRecord& record, std::ostream* out) {
    // A 200-byte request prints its first 80 characters, then "... (200 bytes)".
    constexpr std::size_t kShown = 80;
    *out << "{" << record.transferType << ", " << record.receivePort << ", " << record.replyPort
         << ", " << ::testing::PrintToString(record.request.substr(0, kShown));
    if (record.request.size() > kShown)
        *out << "... (" << record.request.size() << " bytes)";
    *out << ", " << record.result << "}";
}

} // namespace quillory

namespace quillory::test {

namespace {

[[maybe_unused]] const bool applicationInstalled =
    quillory::test::installApplication<QCoreApplication>("test_channels");

} // namespace

TempSettings::TempSettings(const std::string& options) {
    write(options);
}

std::string TempSettings::path() const {
    return dir() + "/quillory.NFO";
}

void TempSettings::write(const std::string& options) const {
    QFile file(QString::fromStdString(path()));
    // Truncate makes a second write replace the earlier options; a failed open throws an Error
    // naming the path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error("cannot write " + path());
    const std::string text = "[Options]\n" + options;
    file.write(text.data(), qint64(text.size()));
}

bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // Each round handles events for up to 20 ms and sleeps 2 ms. done() is checked once more on
    // return, so a condition met at the deadline still counts.
    while (!done() && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return done();
}

std::optional<std::size_t> receivedBytesNote(const std::string& request) {
    static const std::regex note(R"( \[([0-9]+) bytes received\])");
    std::smatch match;
    // A request no longer than the limit leaves an empty tail, and regex_match needs the whole
    // tail to be the note.
    const std::string tail = request.substr(std::min(request.size(), kMaxLoggedInvalidBytes));
    if (!std::regex_match(tail, match, note))
        return std::nullopt;
    return std::stoul(match[1].str());
}

} // namespace quillory::test
