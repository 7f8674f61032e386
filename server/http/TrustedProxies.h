#pragma once
// Who a request speaks for when the server stands behind load balancers. A connection's
// peer is the client unless it is one of the operator's trusted proxies; then the client
// is the right-most address of the request's X-Forwarded-For that no trusted proxy holds
// (each proxy appends the address it was reached from, so what lies to the left of the
// last trusted hop's entry is the client's own claim and is never read). A header that
// cannot be read as far as it matters counts as absent: the peer is the client.
#include <array>
#include <boost/asio/ip/address.hpp>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// An address in its usual text form, IPv4-mapped IPv6 (how a dual-stack socket sees an
// IPv4 peer) as IPv4, so that one client has one key however it arrives.
std::string AddressText(const boost::asio::ip::address& address);

class TrustedProxies {
public:
    // Adds "ADDR" or "ADDR/PREFIX" (IPv4 or IPv6; host bits past the prefix are ignored).
    // False, with nothing added, for anything else.
    bool Add(std::string_view network);
    bool Empty() const { return networks_.empty(); }

    // Whether a peer address (either text form of an IPv4 one) belongs to a trusted proxy.
    bool Trusts(std::string_view address) const;

    // The client of a request from `peer` whose X-Forwarded-For lines, joined with commas
    // in the order they came, are `forwardedFor` (empty when it had none). The peer itself
    // when it is no trusted proxy or the header names no client; otherwise the address in
    // its usual text form (IPv4-mapped IPv6 as IPv4), so that one client has one key.
    std::string ClientAddress(std::string_view peer, std::string_view forwardedFor) const;

private:
    // IPv4 kept as IPv4-mapped IPv6, its prefix 96 longer, so that one comparison serves both.
    using Bytes = std::array<std::uint8_t, 16>;
    struct Network {
        Bytes bytes;
        unsigned prefix;
    };
    bool Contains(const Bytes& address) const;
    std::vector<Network> networks_;
};

}  // namespace server
