#pragma once

#include <QHostAddress>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillory {

class SettingsFile;

// The peers the TCP channel serves (TCPAllowFrom): addresses and networks, IPv4 and IPv6.
class TcpAllowList {
public:
    // Everyone, as when TCPAllowFrom is absent or blank.
    TcpAllowList() = default;
    // Parses "192.168.1.20, 10.0.0.0/8, ::1, fd00::/8". Throws quillory::Error naming the first
    // entry that is neither an address nor a network.
    static TcpAllowList parse(std::string_view text);

    // Also true for a list that holds a network of prefix length 0.
    bool allowsEveryone() const;
    bool allows(const QHostAddress& peer) const;
    // The entries in their usual notation, comma-separated.
    std::string text() const;

private:
    std::vector<std::pair<QHostAddress, int>> networks_;
};

// How the TCP channel listens, apart from its port.
struct TcpListenOptions {
    static constexpr int kMaxConnectionsLimit = 1024; // the listen backlog holds as many

    QHostAddress bind{QHostAddress::AnyIPv4}; // TCPBind
    TcpAllowList allowFrom;                   // TCPAllowFrom
    int maxConnections = 64;                  // TCPMaxConnections: connections served at once

    // Every address of this machine for everyone: what `quillory-cli check` warns of.
    bool openToEveryone() const;
    // "0.0.0.0:5000", "[::1]:5000".
    std::string where(quint16 port) const;
};

// Reads TCPBind, TCPAllowFrom and TCPMaxConnections. Throws quillory::Error naming the key and its
// value when one cannot be used: a mistyped restriction must never open the channel to all.
TcpListenOptions readTcpListenOptions(const SettingsFile& settings);

} // namespace quillory
