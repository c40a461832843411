#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quillory::platform {

// Closes a socket descriptor that no Qt object took over (an accepted connection that a socket
// could not adopt), so that it does not stay open for the life of the program.
void closeSocketDescriptor(std::intptr_t descriptor);

// The calls below serve an accepted connection on its bare descriptor, without a socket object
// per connection.

// False when the descriptor cannot be made non-blocking.
bool makeSocketNonBlocking(std::intptr_t descriptor);

// What one read or write on a non-blocking socket did.
struct SocketTransfer {
    enum class Result {
        Done,       // bytes moved (at least one)
        WouldBlock, // nothing to read, or no room to write, at the moment
        Closed,     // read: the peer closed its side
        Failed,     // the connection is broken
    };
    Result result = Result::Failed;
    std::size_t bytes = 0;
};
SocketTransfer readSocket(std::intptr_t descriptor, char* buffer, std::size_t size);
// Never raises a signal for a peer that has gone.
SocketTransfer writeSocket(std::intptr_t descriptor, const char* bytes, std::size_t size);

// The peer of a connection: its address as a system socket address (of its family, for
// QHostAddress's constructor) and its port.
struct SocketPeer {
    alignas(8) unsigned char address[128];
    std::uint16_t port = 0;
};
std::optional<SocketPeer> socketPeer(std::intptr_t descriptor);

} // namespace quillory::platform
