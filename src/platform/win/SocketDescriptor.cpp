/*
 * Maps the platform's socket calls onto Winsock, the descriptor being an integer that holds the
 * SOCKET. Reads and writes go through transferred(), which reports done with a count, closed,
 * would-block or failed.
 */
#include "platform/net/SocketDescriptor.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cstring>

namespace quillory::platform {

namespace {

SOCKET socketOf(std::intptr_t descriptor) {
    return static_cast<SOCKET>(descriptor);
}

SocketTransfer transferred(int n) {
    using Result = SocketTransfer::Result;
    if (n > 0)
        return {Result::Done, std::size_t(n)};
    if (n == 0)
        return {Result::Closed, 0};
    return {::WSAGetLastError() == WSAEWOULDBLOCK ? Result::WouldBlock : Result::Failed, 0};
}

// Winsock takes an int count, so one call moves at most 2^30 bytes; a 3 GiB request moves at most
// 1 GiB, as the returned count tells.
int chunkOf(std::size_t size) {
    return int(std::min<std::size_t>(size, 1u << 30));
}

} // namespace

void closeSocketDescriptor(std::intptr_t descriptor) {
    ::closesocket(socketOf(descriptor));
}

bool makeSocketNonBlocking(std::intptr_t descriptor) {
    u_long on = 1;
    return ::ioctlsocket(socketOf(descriptor), FIONBIO, &on) == 0;
}

SocketTransfer readSocket(std::intptr_t descriptor, char* buffer, std::size_t size) {
    return transferred(::recv(socketOf(descriptor), buffer, chunkOf(size), 0));
}

SocketTransfer writeSocket(std::intptr_t descriptor, const char* bytes, std::size_t size) {
    const int n = ::send(socketOf(descriptor), bytes, chunkOf(size), 0);
    // A nonempty write that sends nothing is reported as would-block; for send() a 0 does not mean
    // the peer closed.
    if (n == 0 && size > 0)
        return {SocketTransfer::Result::WouldBlock, 0};
    return transferred(n);
}

std::optional<SocketPeer> socketPeer(std::intptr_t descriptor) {
    sockaddr_storage address{};
    int length = sizeof address;
    if (::getpeername(socketOf(descriptor), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return std::nullopt;
    SocketPeer peer;
    static_assert(sizeof peer.address >= sizeof address);
    // The whole address is kept as the system gave it; only IPv4 and IPv6 peers yield a port.
    std::memcpy(peer.address, &address, sizeof address);
    if (address.ss_family == AF_INET)
        peer.port = ::ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    else if (address.ss_family == AF_INET6)
        peer.port = ::ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    else
        return std::nullopt;
    return peer;
}

} // namespace quillory::platform
