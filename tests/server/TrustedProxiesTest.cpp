// The client address behind load balancers: only a trusted peer's X-Forwarded-For is
// read, from the right, and what a client writes there itself never becomes its address.
#include <gtest/gtest.h>

#include "server/http/TrustedProxies.h"

namespace {

// One request as the server meets it: the address of the socket's other end, the X-Forwarded-For
// text, and the client address expected from them. The name only labels a failure.
struct ForwardCase {
    const char* name;
    const char* peer;
    const char* forwardedFor;
    const char* client;
};

TEST(TrustedProxies, TheClientIsTheRightMostAddressNoTrustedProxyHolds) {
    server::TrustedProxies proxies;
    ASSERT_TRUE(proxies.Add("127.0.0.1"));
    ASSERT_TRUE(proxies.Add("10.1.0.0/16"));
    // The first three groups must match: 2001:db8:a:1::5 is inside, 2001:db8:b::5 is not.
    ASSERT_TRUE(proxies.Add("2001:db8:a::/48"));
    const ForwardCase cases[] = {
        {"no header", "127.0.0.1", "", "127.0.0.1"},
        {"one hop", "127.0.0.1", "203.0.113.7", "203.0.113.7"},
        {"untrusted peer: header ignored", "198.51.100.2", "203.0.113.7", "198.51.100.2"},
        {"client's own claim left of the proxy's entry", "127.0.0.1", "1.2.3.4, 203.0.113.7", "203.0.113.7"},
        {"client claims a trusted address", "127.0.0.1", "10.1.2.3,203.0.113.7", "203.0.113.7"},
        {"several trusted hops", "127.0.0.1", "9.9.9.9, 203.0.113.7, 10.1.9.9", "203.0.113.7"},
        {"a hop outside the trusted network", "127.0.0.1", "203.0.113.7, 10.2.0.1", "10.2.0.1"},
        {"only proxies on the way", "127.0.0.1", "10.1.0.5, 10.1.0.6", "10.1.0.5"},
        {"empty elements skipped", "127.0.0.1", " , 203.0.113.7 ,\t", "203.0.113.7"},
        {"IPv6 client, canonical form", "127.0.0.1", "2001:DB8:0:0::1", "2001:db8::1"},
        {"IPv6 proxy", "2001:db8:a:1::5", "203.0.113.7", "203.0.113.7"},
        {"IPv6 peer outside the network", "2001:db8:b::5", "203.0.113.7", "2001:db8:b::5"},
        {"IPv4 peer of an IPv6 socket", "::ffff:127.0.0.1", "203.0.113.7", "203.0.113.7"},
        {"IPv4-mapped client", "127.0.0.1", "::ffff:203.0.113.7", "203.0.113.7"},
        {"garbage", "127.0.0.1", "not-an-address", "127.0.0.1"},
        {"unknown", "127.0.0.1", "unknown", "127.0.0.1"},
        {"with a port", "127.0.0.1", "203.0.113.7:5555", "127.0.0.1"},
        {"bracketed IPv6", "127.0.0.1", "[2001:db8::1]", "127.0.0.1"},
        {"zone", "127.0.0.1", "fe80::1%eth0", "127.0.0.1"},
        {"short IPv4", "127.0.0.1", "127.1", "127.0.0.1"},
        {"malformed entry within the trusted hops", "127.0.0.1", "203.0.113.7, bogus, 10.1.0.1", "127.0.0.1"},
        {"malformed entry left of the client is never read", "127.0.0.1", "bogus, 203.0.113.7", "203.0.113.7"},
        {"overlong entry", "127.0.0.1", "1111:2222:3333:4444:5555:6666:7777:8888:9999:aaaa", "127.0.0.1"},
        {"no peer address", "", "203.0.113.7", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(proxies.ClientAddress(c.peer, c.forwardedFor), c.client);
    }
}

TEST(TrustedProxies, NoneByDefault) {
    const server::TrustedProxies none;
    EXPECT_TRUE(none.Empty());
    // Loopback gets no trust of its own; it has to be added like any other address.
    EXPECT_FALSE(none.Trusts("127.0.0.1"));
    EXPECT_EQ(none.ClientAddress("127.0.0.1", "203.0.113.7"), "127.0.0.1");
}

TEST(TrustedProxies, NetworksAreAddressesWithAnOptionalPrefix) {
    struct NetworkCase {
        const char* network;
        bool accepted;
        const char* inside;   // trusted once added (empty: nothing to check)
        const char* outside;  // not trusted
    };
    const NetworkCase cases[] = {
        {"192.168.4.20", true, "192.168.4.20", "192.168.4.21"},
        {"192.168.4.0/22", true, "192.168.7.255", "192.168.8.0"},
        {"192.168.4.77/24", true, "192.168.4.1", "192.168.5.1"},  // host bits ignored
        {"172.16.0.0/12", true, "172.31.255.255", "172.32.0.0"},
        {"0.0.0.0/0", true, "8.8.8.8", "::1"},
        {"::1", true, "::1", "::2"},
        {"fd00::/8", true, "fdff::1", "fe00::1"},
        {"2001:db8::/127", true, "2001:db8::1", "2001:db8::2"},
        {"10.0.0.0/33", false, "", ""},
        {"::/129", false, "", ""},
        {"10.0.0.0/", false, "", ""},
        {"10.0.0.0/-1", false, "", ""},
        {"10.0.0.0/8x", false, "", ""},
        {"10.0.0", false, "", ""},
        {"localhost", false, "", ""},
        {"", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.network);
        // A fresh list for each case, so that trust from an earlier network cannot carry over.
        server::TrustedProxies proxies;
        EXPECT_EQ(proxies.Add(c.network), c.accepted);
        // A refused network must leave nothing behind.
        EXPECT_EQ(proxies.Empty(), !c.accepted);
        if (*c.inside) {
            EXPECT_TRUE(proxies.Trusts(c.inside));
        }
        if (*c.outside) {
            EXPECT_FALSE(proxies.Trusts(c.outside));
        }
    }
}

}  // namespace
