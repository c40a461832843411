/*
 * Starts socat to link two pseudo-terminals, reached through the links "channel" and "lab" in a
 * temporary folder, then opens the lab side. Any failure returns without throwing and leaves
 * labFd_ at -1, which ready() reports. write and read pump Qt events so that a channel on the same
 * thread can move data meanwhile. deliver does not pump them, and it measures arrival through a
 * second descriptor on the channel side that watchChannel opens. The destructor closes both
 * descriptors before it ends socat.
 */
#include "support/PtyPair.h"

#include "support/ChannelTestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace quillory::test {

PtyPair::PtyPair() {
    const QString base = dir_.path();
    socat_.start("socat", {"pty,raw,echo=0,link=" + base + "/channel",
                           "pty,raw,echo=0,link=" + base + "/lab"});
    if (!socat_.waitForStarted(5000))
        return;
    // socat makes the links only after it has started, so the constructor waits up to five seconds
    // for both.
    if (!pumpUntil(
            [&] {
                return QFileInfo::exists(base + "/channel") && QFileInfo::exists(base + "/lab");
            },
            std::chrono::seconds(5)))
        return;
    // Non-blocking, so a full line or an empty read returns at once instead of stalling the test
    // thread.
    labFd_ = ::open((base + "/lab").toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
}

PtyPair::~PtyPair() {
    if (labFd_ >= 0)
        ::close(labFd_);
    if (channelWatchFd_ >= 0)
        ::close(channelWatchFd_);
    hangUp();
}

std::string PtyPair::channelPath() const {
    return (dir_.path() + "/channel").toStdString();
}

// A partial write drops only what was sent; after 30 seconds the rest is given up without an
// error.
void PtyPair::write(std::string_view bytes) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!bytes.empty() && std::chrono::steady_clock::now() < end) {
        const ssize_t n = ::write(labFd_, bytes.data(), bytes.size());
        if (n > 0)
            bytes.remove_prefix(std::size_t(n));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

bool PtyPair::watchChannel() {
    if (channelWatchFd_ < 0)
        channelWatchFd_ = ::open(channelPath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    return channelWatchFd_ >= 0;
}

std::size_t PtyPair::waitingOnChannel() const {
    int waiting = 0;
    return ::ioctl(channelWatchFd_, FIONREAD, &waiting) == 0 ? std::size_t(waiting) : 0;
}

bool PtyPair::deliver(std::string_view piece, std::chrono::milliseconds timeout) {
    // For example, with 3 bytes already waiting and a 10-byte piece, it waits for 13; a short
    // write returns false at once.
    const std::size_t expected = waitingOnChannel() + piece.size();
    if (::write(labFd_, piece.data(), piece.size()) != ssize_t(piece.size()))
        return false;
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (waitingOnChannel() < expected && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return waitingOnChannel() == expected;
}

std::string PtyPair::read(std::size_t size, std::chrono::milliseconds timeout) {
    std::string received;
    char buffer[4096];
    pumpUntil(
        [&] {
            // Drains all that is there on each pump; the non-blocking read ends the loop with -1
            // once nothing is left.
            for (ssize_t n; (n = ::read(labFd_, buffer, sizeof buffer)) > 0;)
                received.append(buffer, std::size_t(n));
            return received.size() >= size;
        },
        timeout);
    return received;
}

void PtyPair::hangUp() {
    if (socat_.state() != QProcess::NotRunning) {
        socat_.terminate();
        socat_.waitForFinished(5000);
    }
}

} // namespace quillory::test
