/*
 * Implements the single-instance guard. claim() tries the slots in order, keeps the first lock it
 * gets, and announces it with a QLocalServer on that slot's socket. A refused copy runs
 * onMaxInstancesReached, then for up to a second connects to the most recently written socket that
 * answers and sends one "activate" line. The serving side reads exactly that line on each
 * connection and calls onActivationRequested. Destruction closes the server before releasing the
 * lock.
 */
#include "shell/InstanceGuard.h"

#include "core/Error.h"
#include "ui/Dialogs.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace quillory {
namespace {

// This is the whole request, newline included; serve compares exactly these bytes.
constexpr QByteArrayView kActivate = "activate\n";
constexpr int kActivateTimeoutMs = 1000;
// This is how long a refused copy keeps retrying while no holder answers yet.
constexpr std::chrono::milliseconds kListenGrace{1000};

QString qtPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace

InstanceGuard::InstanceGuard(std::string programPath, std::string lockFolder)
    : programPath_(std::move(programPath)), lockFolder_(std::move(lockFolder)) {}

// The server is reset first, so its socket is removed while the slot is still locked.
InstanceGuard::~InstanceGuard() {
    server_.reset();
    slot_.reset();
}

bool InstanceGuard::holdsSlot() const {
    return slot_ != nullptr;
}

bool InstanceGuard::claim() {
    // Claiming twice keeps the slot already held. A disabled guard takes nothing and still reports
    // success.
    if (!enabled_ || slot_)
        return true;
    const platform::InstanceSlots instanceSlots(programPath_, lockFolder_);
    // For example, maxInstances 0 gives one slot, and 3 gives slots 0, 1 and 2, tried in that
    // order, so the lowest free slot is taken.
    const unsigned slotCount = std::max(1u, maxInstances_);
    for (unsigned slot = 0; slot < slotCount; ++slot) {
        auto held = instanceSlots.tryClaim(slot);
        if (!held)
            continue;
        // listen runs before the slot is stored. If listen throws, held is released during
        // unwinding and the slot stays free.
        listen(instanceSlots.socketName(slot));
        slot_ = std::move(held);
        return true;
    }
    if (onMaxInstancesReached)
        onMaxInstancesReached();
    bringRunningCopyForward(instanceSlots, slotCount);
    return false;
}

void InstanceGuard::listen(const std::string& socketPath) {
    auto server = std::make_unique<QLocalServer>();
    // UserAccessOption limits the socket to the same user.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // A holder that was killed leaves its socket behind; the slot's lock makes it ours to remove.
    QLocalServer::removeServer(qtPath(socketPath));
    if (!server->listen(qtPath(socketPath)))
        throw Error("Cannot listen on " + socketPath + ": " + server->errorString().toStdString());
    QLocalServer* const raw = server.get();
    // The handler drains every pending connection, since several may queue before the signal is
    // handled. raw is the context object, so the connection ends with the server.
    QObject::connect(raw, &QLocalServer::newConnection, raw, [this, raw] {
        while (QLocalSocket* socket = raw->nextPendingConnection())
            serve(socket);
    });
    server_ = std::move(server);
}

void InstanceGuard::serve(QLocalSocket* socket) {
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // Waits until the full request length has arrived, because fewer bytes must wait for the next
    // readyRead. After one read the connection is aborted, so each connection carries at most one
    // request, and a wrong request is dropped silently.
    const auto readRequest = [this, socket] {
        if (socket->bytesAvailable() < kActivate.size())
            return;
        const QByteArray request = socket->read(kActivate.size());
        socket->abort();
        if (request == kActivate && onActivationRequested)
            onActivationRequested();
    };
    QObject::connect(socket, &QLocalSocket::readyRead, socket, readRequest);
    readRequest(); // the request may have arrived with the connection
}

bool InstanceGuard::askNewestHolderToComeForward(const platform::InstanceSlots& instanceSlots,
                                                 unsigned slotCount) const {
    // The newest socket belongs to the copy that started last; a killed copy's socket refuses
    // the connection, and the next newest is tried. Sockets that are no files (Windows' pipes)
    // have no time and are tried last.
    std::vector<std::pair<std::filesystem::file_time_type, std::string>> sockets;
    for (unsigned slot = 0; slot < slotCount; ++slot) {
        const std::string name = instanceSlots.socketName(slot);
        std::error_code error;
        // A name that cannot be stat'ed gets min(), so it sorts last.
        const auto made = std::filesystem::last_write_time(name, error);
        sockets.emplace_back(error ? std::filesystem::file_time_type::min() : made, name);
    }
    // The pairs sort newest first; equal times fall back to the name, in descending order.
    std::sort(sockets.begin(), sockets.end(), std::greater<>());
    for (const auto& [made, path] : sockets) {
        QLocalSocket socket;
        socket.connectToServer(qtPath(path));
        // A socket that does not connect within a second, such as one left by a killed copy, is
        // skipped.
        if (!socket.waitForConnected(kActivateTimeoutMs))
            continue;
        socket.write(kActivate.data(), kActivate.size());
        // The write is waited on before disconnecting, but its result is not checked: the first
        // socket that connected counts as asked.
        socket.waitForBytesWritten(kActivateTimeoutMs);
        socket.disconnectFromServer();
        return true;
    }
    return false;
}

void InstanceGuard::bringRunningCopyForward(const platform::InstanceSlots& instanceSlots,
                                            unsigned slotCount) const {
    // A copy started a moment earlier holds its slot a little before it listens.
    const auto end = std::chrono::steady_clock::now() + kListenGrace;
    // Tries once at once and then every 20 ms until a holder answers or kListenGrace passes. After
    // that it gives up silently, and claim still returns false.
    while (!askNewestHolderToComeForward(instanceSlots, slotCount) &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void showAnotherCopyRunning(Dialogs& dialogs) {
    dialogs.showMessage("Error", "Another copy of this application is already running!");
}

} // namespace quillory
