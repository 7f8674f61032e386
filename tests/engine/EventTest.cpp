/*
 * Raises engine::Event by calling it and compares what its handlers recorded in local vectors and
 * counters. A handler's connection is gathered in a Subscriptions object, kept as a Connection or
 * ScopedConnection, or replaced by a Trackable owner whose end removes the handler. Much of the
 * weight lies on changes made while a pass is running: a handler removes itself or a later one,
 * adds another, raises the event again, ends an owner or destroys the event.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "support/Subscriptions.h"

using engine::Connection;
using engine::Event;
using engine::ScopedConnection;

namespace {

TEST(EventTest, HandlersRunInOrderAndSeeTheArguments) {
    testutil::Subscriptions subs;
    Event<int, const std::string&> e;
    std::vector<std::string> got;
    subs += e.Add([&](int n, const std::string& s) { got.push_back("a" + std::to_string(n) + s); });
    subs += e += [&](int n, const std::string& s) { got.push_back("b" + std::to_string(n) + s); };
    e(1, "x");
    EXPECT_EQ(got, (std::vector<std::string>{"a1x", "b1x"}));
    EXPECT_EQ(e.Count(), 2u);
}

TEST(EventTest, HandlerRemovedDuringARunIsSkippedIfNotYetRun) {
    testutil::Subscriptions subs;
    Event<> e;
    std::vector<char> got;
    Connection second;
    Connection self;
    // Both connections are captured by reference, so they can be declared first and assigned once
    // Add returns; the handler reads them when the event is raised.
    self = e.Add([&] {
        got.push_back('1');
        self.Disconnect();    // itself
        second.Disconnect();  // a later one
    });
    second = e.Add([&] { got.push_back('2'); });
    subs += e.Add([&] { got.push_back('3'); });
    e();
    EXPECT_EQ(got, (std::vector<char>{'1', '3'}));
    got.clear();
    e();
    EXPECT_EQ(got, (std::vector<char>{'3'}));
}

TEST(EventTest, HandlerAddedDuringARunWaitsForTheNextRun) {
    testutil::Subscriptions subs;
    Event<> e;
    int added = 0;
    // Each pass adds one more counter. The first pass adds one that does not run yet; the second
    // runs that one and adds another, so added is 1, not 2.
    subs += e.Add([&] { subs += e.Add([&] { ++added; }); });
    e();
    EXPECT_EQ(added, 0);
    e();
    EXPECT_EQ(added, 1);
}

TEST(EventTest, AddOnceRunsOnceEvenWhenTheHandlerRaisesTheEventAgain) {
    testutil::Subscriptions subs;
    Event<int> e;
    std::vector<int> got;
    subs += e.AddOnce([&](int n) {
        got.push_back(n);
        if (n == 1) e(2);  // already disconnected: no second run
    });
    e(1);
    e(3);
    EXPECT_EQ(got, (std::vector<int>{1}));
    EXPECT_FALSE(e.HasHandlers());
}

struct Listener : engine::Trackable {};

TEST(EventTest, AnOwnersHandlersEndWithItEvenMidRun) {
    Event<> e;
    auto owner = std::make_unique<Listener>();
    Listener other;
    std::vector<char> got;
    Connection ofOwner;
    // Tied to other rather than to owner, so this handler stays connected after the reset and is
    // one of the two still counted below.
    e.Add([&] {
        got.push_back('a');
        owner.reset();  // dies while the pass runs
    }, other);
    ofOwner = e.Add([&] { got.push_back('b'); }, *owner);
    e.Add([&] { got.push_back('c'); }, *owner);
    testutil::Subscriptions subs;
    subs += e.Add([&] { got.push_back('d'); });
    EXPECT_TRUE(ofOwner.Connected());
    e();
    EXPECT_EQ(got, (std::vector<char>{'a', 'd'})) << "a dead owner's handlers are skipped at once";
    EXPECT_FALSE(ofOwner.Connected());
    EXPECT_EQ(e.Count(), 2u) << "and pruned";
    e.Clear();
    EXPECT_FALSE(e.HasHandlers());
}

TEST(EventTest, ConnectedTellsTheTruthAfterClearOnceAndOwnerDeath) {
    Event<int> e;
    Connection cleared = e.Add([](int) {});
    Connection once = e.AddOnce([](int) {});
    Connection owned;
    {
        Listener owner;
        owned = e.Add([](int) {}, owner);
        EXPECT_TRUE(owned.Connected());
    }
    EXPECT_FALSE(owned.Connected()) << "owner gone";
    EXPECT_TRUE(once.Connected());
    e(1);
    EXPECT_FALSE(once.Connected()) << "a one-shot handler that ran";
    EXPECT_TRUE(cleared.Connected());
    e.Clear();
    EXPECT_FALSE(cleared.Connected()) << "the event was cleared";
}

TEST(EventTest, ConnectionsOutliveTheEventAndScopedOnesDisconnect) {
    // Declared outside the block so that it is still there to be asked once the event is
    // destroyed.
    Connection loose;
    int runs = 0;
    {
        auto e = std::make_unique<Event<>>();
        {
            // Ends with the inner block, before the second raise, which is why runs stays at 1.
            ScopedConnection scoped = e->Add([&] { ++runs; });
            (*e)();
        }
        (*e)();
        loose = e->Add([&] { ++runs; });
        EXPECT_TRUE(loose.Connected());
    }
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(loose.Connected());
    loose.Disconnect();  // the event is gone: harmless
}

TEST(EventTest, HandlerMayDestroyTheEventItRunsOn) {
    testutil::Subscriptions subs;
    auto e = std::make_unique<Event<>>();
    int later = 0;
    // The closure being run belongs to the event it destroys, so the pass has to keep its handlers
    // alive by itself.
    subs += e->Add([&] { e.reset(); });
    subs += e->Add([&] { ++later; });
    (*e)();
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(later, 1) << "the running pass finishes over its snapshot";
}

}  // namespace
