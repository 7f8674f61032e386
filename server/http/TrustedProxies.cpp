/*
 * Works out which client a request speaks for from its peer address and X-Forwarded-For header.
 * Addresses are parsed from text into one 16-byte form, with IPv4 mapped into IPv6, so that
 * networks of both kinds go through the same bit comparison. Add fills the list of networks that
 * Trusts and ClientAddress then search; while it is empty, the peer is the client.
 */
#include "server/http/TrustedProxies.h"

#include <charconv>
#include <optional>

namespace server {
namespace {

namespace ip = boost::asio::ip;

// Longer than any address's text form ("ffff:…:255.255.255.255" is 45).
constexpr std::size_t kLongestAddress = 45;

// A bare IPv4 or IPv6 address; no port, brackets or zone ("%eth0").
std::optional<ip::address> ParseAddress(std::string_view text) {
    if (text.empty() || text.size() > kLongestAddress || text.find('%') != std::string_view::npos) return std::nullopt;
    boost::system::error_code ec;
    // With an error_code, bad text from a header ends as nullopt instead of an exception.
    const ip::address address = ip::make_address(text, ec);
    if (ec) return std::nullopt;
    return address;
}

std::array<std::uint8_t, 16> BytesOf(const ip::address& address) {
    if (address.is_v4()) return ip::make_address_v6(ip::v4_mapped, address.to_v4()).to_bytes();
    return address.to_v6().to_bytes();
}

std::string TextOf(const std::array<std::uint8_t, 16>& bytes) {
    const ip::address_v6 v6(bytes);
    if (v6.is_v4_mapped()) return ip::make_address_v4(ip::v4_mapped, v6).to_string();
    return v6.to_string();
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string AddressText(const ip::address& address) { return TextOf(BytesOf(address)); }

bool TrustedProxies::Add(std::string_view network) {
    const auto slash = network.find('/');
    const auto address = ParseAddress(network.substr(0, slash));
    if (!address) return false;
    const unsigned bits = address->is_v4() ? 32 : 128;
    // Without a slash the prefix covers the whole address, so only that one address matches.
    unsigned prefix = bits;
    if (slash != std::string_view::npos) {
        const std::string_view digits = network.substr(slash + 1);
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
        // The end check refuses trailing text such as "/8x"; "/33" is too long for IPv4.
        if (digits.empty() || ec != std::errc{} || end != digits.data() + digits.size() || prefix > bits) return false;
    }
    Network added{BytesOf(*address), prefix + (128 - bits)};
    for (unsigned bit = added.prefix; bit < 128; ++bit)
        added.bytes[bit / 8] &= static_cast<std::uint8_t>(~(0x80u >> (bit % 8)));
    networks_.push_back(added);
    return true;
}

bool TrustedProxies::Contains(const Bytes& address) const {
    for (const Network& n : networks_) {
        const unsigned whole = n.prefix / 8, rest = n.prefix % 8;
        bool inside = true;
        for (unsigned i = 0; i < whole && inside; ++i) inside = address[i] == n.bytes[i];
        if (inside && rest > 0) {
            const auto mask = static_cast<std::uint8_t>(0xFFu << (8 - rest));
            inside = (address[whole] & mask) == n.bytes[whole];
        }
        if (inside) return true;
    }
    return false;
}

bool TrustedProxies::Trusts(std::string_view address) const {
    if (networks_.empty()) return false;
    const auto parsed = ParseAddress(address);
    return parsed && Contains(BytesOf(*parsed));
}

std::string TrustedProxies::ClientAddress(std::string_view peer, std::string_view forwardedFor) const {
    if (!Trusts(peer)) return std::string(peer);
    // From the right: each trusted hop's entry names the one before it, until an address
    // no trusted proxy holds. Empty list elements are allowed and skipped.
    std::optional<Bytes> leftmostTrusted;
    std::string_view rest = forwardedFor;
    for (bool more = !rest.empty(); more;) {
        const auto comma = rest.rfind(',');
        const std::string_view entry = Trim(comma == std::string_view::npos ? rest : rest.substr(comma + 1));
        more = comma != std::string_view::npos;
        if (more) rest = rest.substr(0, comma);
        if (entry.empty()) continue;
        const auto address = ParseAddress(entry);
        // An unreadable entry hides who came before it, so the walk gives up on the header even
        // after trusted hops.
        if (!address) return std::string(peer);
        const Bytes bytes = BytesOf(*address);
        if (!Contains(bytes)) return TextOf(bytes);
        leftmostTrusted = bytes;
    }
    // Only proxies on the way (a proxy's own request): the first of them sent it.
    return leftmostTrusted ? TextOf(*leftmostTrusted) : std::string(peer);
}

}  // namespace server
