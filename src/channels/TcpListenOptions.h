#pragma once

#include "core/Error.h"

#include <QHostAddress>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillory {

class SettingsFile;

// A TCP setting that cannot be used. what() names the key and its value; key() is the key alone,
// for whoever must say what to change.
class TcpSettingError : public Error {
public:
    TcpSettingError(std::string_view key, const std::string& problem)
        : Error(std::string(key) + " " + problem), key_(key) {}
    const std::string& key() const { return key_; }

private:
    std::string key_;
};

// The peers the TCP channel serves (TCPAllowFrom): addresses and networks, IPv4 and IPv6.
class TcpAllowList {
public:
    // Everyone, as when TCPAllowFrom is absent or blank.
    TcpAllowList() = default;
    // Parses "192.168.1.20, 10.0.0.0/8, ::1, fd00::/8". Throws TcpSettingError naming the first
    // entry that is neither an address nor a network.
    static TcpAllowList parse(std::string_view text);

    // Also true for a list that holds a network of prefix length 0 (0.0.0.0/0, ::/0).
    bool allowsEveryone() const;
    // An IPv4 peer, also as an IPv6 socket shows it (::ffff:a.b.c.d), is in an IPv4 network and
    // in every IPv6 network that holds its mapped form: ::ffff:127.0.0.1 and ::/0 admit
    // 127.0.0.1.
    bool allows(const QHostAddress& peer) const;
    // The entries in their usual notation, comma-separated.
    std::string text() const;

private:
    std::vector<std::pair<QHostAddress, int>> networks_;
};

// How the TCP channel listens, apart from its port.
struct TcpListenOptions {
    static constexpr int kMaxConnectionsLimit = 1024; // the listen backlog holds as many

    // TCPBind; "::" becomes QHostAddress::Any, which takes IPv4 peers too (IPV6_V6ONLY off).
    QHostAddress bind{QHostAddress::AnyIPv4};
    TcpAllowList allowFrom;  // TCPAllowFrom
    int maxConnections = 64; // TCPMaxConnections: connections served at once

    // Every address of this machine for everyone: what `quillory-cli check` warns of.
    bool openToEveryone() const;
    // "0.0.0.0:5000", "[::1]:5000", "[::]:5000 (IPv4 and IPv6)".
    std::string where(quint16 port) const;
};

// An IPv4 peer that an IPv6 socket shows as ::ffff:a.b.c.d, as a.b.c.d; any other as it is.
QHostAddress unmappedPeer(const QHostAddress& peer);

// Reads TCPBind, TCPAllowFrom and TCPMaxConnections. Throws TcpSettingError naming the key and its
// value when one cannot be used: a mistyped restriction must never open the channel to all.
TcpListenOptions readTcpListenOptions(const SettingsFile& settings);

} // namespace quillory
