/*
 * A blocking IPv4 client on the loopback address. The constructor makes the socket and connects at
 * once unless told to wait for connect(). waitUntilServerRead finds the server's accepted socket
 * in this same process by scanning /proc/self/fd for a socket whose end points mirror this one's,
 * then waits until both queues are empty. readUntilClosed polls until end of stream, error or
 * timeout. exchange strings these steps together.
 */
#include "support/TcpTestClient.h"

#include <arpa/inet.h>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quillory::test {

// If socket() fails, fd_ stays -1 and connect() returns false.
TcpTestClient::TcpTestClient(unsigned short port, bool connectNow) : port_(port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (connectNow)
        connect();
}

bool TcpTestClient::connect() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ =
        fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    return connected_;
}

TcpTestClient::~TcpTestClient() {
    if (fd_ >= 0)
        ::close(fd_);
}

// Only the local port is read, so a failed getsockname gives port 0.
std::string TcpTestClient::peer() const {
    sockaddr_in address{};
    socklen_t size = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    return "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

bool TcpTestClient::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL makes a closed peer show as a failed send instead of raising SIGPIPE.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

namespace {

// A TCP end point on 127.0.0.1, as a socket of either family shows it.
struct EndPoint {
    in_addr_t address = 0;
    in_port_t port = 0;
    bool operator==(const EndPoint&) const = default;
};

// IPv4 addresses are taken as they are. IPv6 is taken only when v4-mapped, whose last four bytes
// hold the IPv4 address, so both families compare equal in network byte order. Any other family
// gives nullopt.
std::optional<EndPoint> endPointOf(const sockaddr_storage& s) {
    if (s.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(s);
        return EndPoint{v4.sin_addr.s_addr, v4.sin_port};
    }
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(s);
    if (s.ss_family != AF_INET6 || !IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr))
        return std::nullopt;
    EndPoint point{0, v6.sin6_port};
    std::memcpy(&point.address, &v6.sin6_addr.s6_addr[12], sizeof point.address);
    return point;
}

// A connected socket's own end point and its peer's.
std::optional<std::pair<EndPoint, EndPoint>> endPointsOf(int fd) {
    sockaddr_storage local{}, peer{};
    socklen_t localSize = sizeof local, peerSize = sizeof peer;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
        return std::nullopt;
    const std::optional<EndPoint> own = endPointOf(local), other = endPointOf(peer);
    if (!own || !other)
        return std::nullopt;
    return std::pair{*own, *other};
}

} // namespace

// The descriptor of the server's end of this connection, found among the process's own; -1
// while the server has not accepted it.
int TcpTestClient::serverEnd() const {
    const auto mine = endPointsOf(fd_);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        // Entries are named by descriptor number; a descriptor that is not a socket fails
        // getsockname and yields nullopt.
        const int fd = std::stoi(entry.path().filename().string());
        const auto points = fd == fd_ ? std::nullopt : endPointsOf(fd);
        // The server's end is the one whose own end point is this client's peer and whose peer is
        // this client.
        if (mine && points && points->first == mine->second && points->second == mine->first)
            return fd;
    }
    return -1;
}

bool TcpTestClient::waitUntilServerRead(std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(std::chrono::milliseconds(1))) {
        const int server = serverEnd(); // accepted by now, and still open
        int unacknowledged = -1, waiting = -1;
        // SIOCOUTQ counts bytes sent here but not yet acknowledged, and FIONREAD counts bytes the
        // server has not read. Any failure is retried after the next millisecond.
        if (server < 0 || ::ioctl(fd_, SIOCOUTQ, &unacknowledged) != 0 ||
            ::ioctl(server, FIONREAD, &waiting) != 0)
            continue;
        if (unacknowledged == 0 && waiting == 0)
            return true;
    }
    return false;
}

void TcpTestClient::shutdownOutput() {
    ::shutdown(fd_, SHUT_WR);
}

void TcpTestClient::reset() {
    // Linger on with a zero timeout makes close() send a reset instead of an orderly close,
    // dropping any unsent data.
    const linger abortive{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    ::close(fd_);
    fd_ = -1;
}

std::string TcpTestClient::readUntilClosed(std::chrono::milliseconds timeout) {
    std::string received;
    const auto end = std::chrono::steady_clock::now() + timeout;
    char buffer[65536];
    // Once closed_ is set, later calls return an empty string at once.
    while (!closed_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fd_, POLLIN, 0};
        // A timeout or an interrupted poll just loops back to check the time that is left.
        if (::poll(&p, 1, int(left.count())) <= 0)
            continue;
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        // recv returns 0 on an orderly close and a negative value on an error such as a reset.
        if (n <= 0)
            closed_ = true; // end of stream or reset
        else
            received.append(buffer, std::size_t(n));
    }
    return received;
}

// The result of send is not checked. If the server has not read the earlier pieces in time, the
// test gets a failure and the result is empty. shutOutput lets the server see end of input before
// the reply is read.
std::string exchange(unsigned short port, const std::vector<std::string>& pieces, bool shutOutput) {
    TcpTestClient client(port);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0 && !client.waitUntilServerRead()) {
            ADD_FAILURE() << "the server did not read the pieces before piece " << i;
            return {};
        }
        client.send(pieces[i]);
    }
    if (shutOutput)
        client.shutdownOutput();
    return client.readUntilClosed();
}

} // namespace quillory::test
