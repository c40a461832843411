/*
 * Linux socket calls on bare descriptors: non-blocking mode, reads and writes, closing, and the
 * peer's address. readSocket and writeSocket repeat a call that a signal interrupted, then hand
 * the outcome to transferred. transferred turns a byte count or errno into Done, Closed,
 * WouldBlock or Failed.
 */
#include "platform/net/SocketDescriptor.h"

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quillory::platform {

namespace {

SocketTransfer transferred(ssize_t n) {
    using Result = SocketTransfer::Result;
    if (n > 0)
        return {Result::Done, std::size_t(n)};
    if (n == 0)
        return {Result::Closed, 0};
    // errno still belongs to the recv or send here, since no other call runs in between.
    return {errno == EAGAIN || errno == EWOULDBLOCK ? Result::WouldBlock : Result::Failed, 0};
}

} // namespace

void closeSocketDescriptor(std::intptr_t descriptor) {
    ::close(static_cast<int>(descriptor));
}

bool makeSocketNonBlocking(std::intptr_t descriptor) {
    int on = 1; // one call, where reading the flags and setting them take two
    return ::ioctl(static_cast<int>(descriptor), FIONBIO, &on) == 0;
}

SocketTransfer readSocket(std::intptr_t descriptor, char* buffer, std::size_t size) {
    ssize_t n = 0;
    do
        n = ::recv(static_cast<int>(descriptor), buffer, size, 0);
    while (n < 0 && errno == EINTR);
    return transferred(n);
}

SocketTransfer writeSocket(std::intptr_t descriptor, const char* bytes, std::size_t size) {
    ssize_t n = 0;
    do
        n = ::send(static_cast<int>(descriptor), bytes, size, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    // A zero from send for a non-empty buffer would otherwise map to Closed, which is meant for
    // reads, so it is reported as WouldBlock.
    if (n == 0 && size > 0)
        return {SocketTransfer::Result::WouldBlock, 0};
    return transferred(n);
}

std::optional<SocketPeer> socketPeer(std::intptr_t descriptor) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(static_cast<int>(descriptor), reinterpret_cast<sockaddr*>(&address),
                      &length) != 0)
        return std::nullopt;
    SocketPeer peer;
    static_assert(sizeof peer.address >= sizeof address);
    // The whole sockaddr_storage is copied, so either family's layout fits.
    std::memcpy(peer.address, &address, sizeof address);
    if (address.ss_family == AF_INET)
        peer.port = ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    else if (address.ss_family == AF_INET6)
        peer.port = ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    else
        return std::nullopt;
    return peer;
}

} // namespace quillory::platform
