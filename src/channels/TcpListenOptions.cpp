#include "channels/TcpListenOptions.h"

#include "core/Error.h"
#include "core/Trim.h"
#include "settings/Options.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace quillory {

namespace {

bool isDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number as people write it; a leading zero reads as octal to some tools.
bool isPlainNumber(std::string_view text) {
    return isDigits(text) && (text.size() == 1 || text[0] != '0');
}

// IPv4 in its four dotted parts: Qt would also take "192.168.1" as 192.168.0.1, which is not what
// anybody writing it means.
bool isDottedQuad(std::string_view text) {
    int parts = 0;
    for (std::size_t from = 0;; ++parts) {
        const std::size_t dot = text.find('.', from);
        const std::string_view part = text.substr(from, dot - from);
        if (!isPlainNumber(part) || part.size() > 3)
            return false;
        if (dot == std::string_view::npos)
            return parts == 3;
        from = dot + 1;
    }
}

// An IPv4 or IPv6 address; null when text is neither. An IPv6 address that ends in IPv4 form
// (::ffff:127.0.0.1) is held to the same spelling.
QHostAddress parseAddress(std::string_view text) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos
            ? !isDottedQuad(text)
            : text.find('.') != std::string_view::npos && !isDottedQuad(text.substr(colon + 1)))
        return {};
    return QHostAddress(QString::fromStdString(std::string(text)));
}

std::optional<int> parseNumber(std::string_view text, int low, int high) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (!isDigits(text) || error != std::errc() || stop != end || value < low || value > high)
        return std::nullopt;
    return value;
}

// An address alone is the network of that one address.
std::optional<std::pair<QHostAddress, int>> parseNetwork(std::string_view text) {
    const std::size_t slash = text.find('/');
    const QHostAddress address = parseAddress(text.substr(0, slash));
    if (address.isNull())
        return std::nullopt;
    const int bits = address.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128;
    if (slash == std::string_view::npos)
        return std::pair{address, bits};
    const std::string_view prefixText = text.substr(slash + 1);
    const std::optional<int> prefix = parseNumber(prefixText, 0, bits);
    if (!prefix || !isPlainNumber(prefixText))
        return std::nullopt;
    // Qt clears the host bits, so that 10.1.2.3/8 shows as the 10.0.0.0/8 it means.
    return QHostAddress::parseSubnet(address.toString() + "/" + QString::number(*prefix));
}

// The IPv4 address as an IPv6 socket shows it: ::ffff:a.b.c.d.
QHostAddress mappedToIPv6(const QHostAddress& v4) {
    Q_IPV6ADDR bytes{};
    bytes[10] = bytes[11] = 0xff;
    const quint32 value = v4.toIPv4Address();
    for (int i = 0; i < 4; ++i)
        bytes[12 + i] = quint8(value >> (24 - 8 * i));
    return QHostAddress(bytes);
}

// An IPv4 peer is in an IPv6 network when its mapped form is: ::ffff:10.0.0.0/104 and ::/0 take
// 10.1.2.3 as they would take ::ffff:10.1.2.3.
bool inNetwork(const QHostAddress& address, const std::pair<QHostAddress, int>& network) {
    const auto& [subnet, prefix] = network;
    if (address.protocol() == QAbstractSocket::IPv4Protocol &&
        subnet.protocol() == QAbstractSocket::IPv6Protocol)
        return mappedToIPv6(address).isInSubnet(subnet, prefix);
    return address.isInSubnet(subnet, prefix);
}

std::string quoted(std::string_view text) {
    std::string out(1, '"'); // not "literal" + string&&, which GCC 12 warns of falsely
    out.append(text);
    out += '"';
    return out;
}

} // namespace

TcpAllowList TcpAllowList::parse(std::string_view text) {
    TcpAllowList list;
    if (trimmed(text, kSpaceAndTab).empty())
        return list;
    for (std::size_t from = 0;;) {
        const std::size_t comma = text.find(',', from);
        const std::string_view entry = trimmed(text.substr(from, comma - from), kSpaceAndTab);
        const auto network = parseNetwork(entry);
        if (!network)
            throw TcpSettingError(option::tcpAllowFrom.name,
                                  quoted(text) + ": " + quoted(entry) +
                                      " is neither an address nor a network (such as "
                                      "192.168.1.20, 10.0.0.0/8, ::1 or fd00::/8)");
        list.networks_.push_back(*network);
        if (comma == std::string_view::npos)
            return list;
        from = comma + 1;
    }
}

bool TcpAllowList::allowsEveryone() const {
    return networks_.empty() || std::any_of(networks_.begin(), networks_.end(),
                                            [](const auto& n) { return n.second == 0; });
}

bool TcpAllowList::allows(const QHostAddress& peer) const {
    if (networks_.empty())
        return true;
    const QHostAddress address = unmappedPeer(peer);
    return std::any_of(networks_.begin(), networks_.end(),
                       [&](const auto& n) { return inNetwork(address, n); });
}

std::string TcpAllowList::text() const {
    std::string text;
    for (const auto& [address, prefix] : networks_) {
        const int bits = address.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128;
        // Appended piece by piece, for the same reason as in quoted().
        if (!text.empty())
            text += ", ";
        text += address.toString().toStdString();
        if (prefix != bits) {
            text += '/';
            text += std::to_string(prefix);
        }
    }
    return text;
}

QHostAddress unmappedPeer(const QHostAddress& peer) {
    bool mapped = false;
    const quint32 v4 = peer.toIPv4Address(&mapped);
    return mapped && peer.protocol() == QAbstractSocket::IPv6Protocol ? QHostAddress(v4) : peer;
}

bool TcpListenOptions::openToEveryone() const {
    const bool everyAddress =
        bind == QHostAddress::AnyIPv4 || bind == QHostAddress::AnyIPv6 || bind == QHostAddress::Any;
    return everyAddress && allowFrom.allowsEveryone();
}

std::string TcpListenOptions::where(quint16 port) const {
    if (bind == QHostAddress::Any)
        return "[::]:" + std::to_string(port) + " (IPv4 and IPv6)";
    const std::string address = bind.toString().toStdString();
    const bool v6 = bind.protocol() == QAbstractSocket::IPv6Protocol;
    return (v6 ? "[" + address + "]" : address) + ":" + std::to_string(port);
}

TcpListenOptions readTcpListenOptions(const SettingsFile& settings) {
    TcpListenOptions options;
    const std::string bind = readOption(settings, option::tcpBind);
    if (!trimmed(bind, kSpaceAndTab).empty()) {
        const QHostAddress address = parseAddress(trimmed(bind, kSpaceAndTab));
        if (address.isNull())
            throw TcpSettingError(option::tcpBind.name,
                                  quoted(bind) +
                                      " is not an IP address (such as 192.168.1.5 or ::1)");
        // Qt would listen on "::" for IPv6 alone, and cannot listen on ::ffff:a.b.c.d at all:
        // the one means every address, the other the IPv4 address it names.
        options.bind = address == QHostAddress::AnyIPv6 ? QHostAddress(QHostAddress::Any)
                                                        : unmappedPeer(address);
    }
    options.allowFrom = TcpAllowList::parse(readOption(settings, option::tcpAllowFrom));
    std::string most(trimmed(readOption(settings, option::tcpMaxConnections), kSpaceAndTab));
    if (most.empty())
        most = option::tcpMaxConnections.absent;
    const std::optional<int> maxConnections =
        parseNumber(most, 1, TcpListenOptions::kMaxConnectionsLimit);
    if (!maxConnections)
        throw TcpSettingError(option::tcpMaxConnections.name,
                              quoted(most) + " is not a number from 1 to " +
                                  std::to_string(TcpListenOptions::kMaxConnectionsLimit));
    options.maxConnections = *maxConnections;
    return options;
}

} // namespace quillory
