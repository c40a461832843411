#include "shell/InstanceGuard.h"

#include "core/Dialogs.h"
#include "core/Error.h"
#include "platform/files/LockFile.h"
#include "platform/files/RuntimeFolder.h"

#include <QCryptographicHash>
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

constexpr QByteArrayView kActivate = "activate\n";
constexpr int kActivateTimeoutMs = 1000;
constexpr std::chrono::milliseconds kListenGrace{1000};

// The same file reached through a link or a path with "." or ".." is the same program.
std::string canonicalPath(const std::string& path) {
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    if (error)
        canonical = std::filesystem::absolute(path, error);
    return error ? path : canonical.string();
}

// A hash keeps the names short (a local socket's path must fit in about 100 bytes) and free of
// whatever characters the program's folder holds.
std::string keyOf(const std::string& programPath) {
    const QByteArray hash = QCryptographicHash::hash(
        QByteArray::fromStdString(canonicalPath(programPath)), QCryptographicHash::Sha256);
    return "quillory-" + hash.toHex().left(16).toStdString();
}

QString qtPath(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace

InstanceGuard::InstanceGuard(std::string programPath, std::string lockFolder)
    : programKey_(keyOf(programPath)), lockFolder_(std::move(lockFolder)) {}

InstanceGuard::~InstanceGuard() {
    server_.reset();
    lock_.reset();
}

bool InstanceGuard::holdsSlot() const {
    return lock_ != nullptr;
}

std::string InstanceGuard::slotPath(const std::string& folder, unsigned slot,
                                    const char* suffix) const {
    return folder + "/" + programKey_ + "." + std::to_string(slot) + suffix;
}

bool InstanceGuard::claim() {
    if (!enabled_ || lock_)
        return true;
    const std::string folder = lockFolder_.empty() ? platform::runtimeFolder() : lockFolder_;
    const unsigned slotCount = std::max(1u, maxInstances_);
    for (unsigned slot = 0; slot < slotCount; ++slot) {
        auto lock = platform::LockFile::tryAcquire(slotPath(folder, slot, ".lock"));
        if (!lock)
            continue;
        listen(slotPath(folder, slot, ".socket"));
        lock_ = std::move(lock);
        return true;
    }
    if (onMaxInstancesReached)
        onMaxInstancesReached();
    bringRunningCopyForward(folder, slotCount);
    return false;
}

void InstanceGuard::listen(const std::string& socketPath) {
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // A holder that was killed leaves its socket behind; the slot's lock makes it ours to remove.
    QLocalServer::removeServer(qtPath(socketPath));
    if (!server->listen(qtPath(socketPath)))
        throw Error("Cannot listen on " + socketPath + ": " + server->errorString().toStdString());
    QLocalServer* const raw = server.get();
    QObject::connect(raw, &QLocalServer::newConnection, raw, [this, raw] {
        while (QLocalSocket* socket = raw->nextPendingConnection())
            serve(socket);
    });
    server_ = std::move(server);
}

void InstanceGuard::serve(QLocalSocket* socket) {
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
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

bool InstanceGuard::askNewestHolderToComeForward(const std::string& folder,
                                                 unsigned slotCount) const {
    // The newest socket belongs to the copy that started last; a killed copy's socket refuses
    // the connection, and the next newest is tried.
    std::vector<std::pair<std::filesystem::file_time_type, std::string>> sockets;
    for (unsigned slot = 0; slot < slotCount; ++slot) {
        const std::string path = slotPath(folder, slot, ".socket");
        std::error_code error;
        const auto made = std::filesystem::last_write_time(path, error);
        if (!error)
            sockets.emplace_back(made, path);
    }
    std::sort(sockets.begin(), sockets.end(), std::greater<>());
    for (const auto& [made, path] : sockets) {
        QLocalSocket socket;
        socket.connectToServer(qtPath(path));
        if (!socket.waitForConnected(kActivateTimeoutMs))
            continue;
        socket.write(kActivate.data(), kActivate.size());
        socket.waitForBytesWritten(kActivateTimeoutMs);
        socket.disconnectFromServer();
        return true;
    }
    return false;
}

void InstanceGuard::bringRunningCopyForward(const std::string& folder, unsigned slotCount) const {
    // A copy started a moment earlier holds its slot a little before it listens.
    const auto end = std::chrono::steady_clock::now() + kListenGrace;
    while (!askNewestHolderToComeForward(folder, slotCount) &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void showAnotherCopyRunning(Dialogs& dialogs) {
    dialogs.showMessage("Error", "Another copy of this application is already running!");
}

} // namespace quillory
