#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"

using engine::Connection;
using engine::Event;
using engine::ScopedConnection;

namespace {

TEST(EventTest, HandlersRunInOrderAndSeeTheArguments) {
    Event<int, const std::string&> e;
    std::vector<std::string> got;
    e.Add([&](int n, const std::string& s) { got.push_back("a" + std::to_string(n) + s); });
    e += [&](int n, const std::string& s) { got.push_back("b" + std::to_string(n) + s); };
    e(1, "x");
    EXPECT_EQ(got, (std::vector<std::string>{"a1x", "b1x"}));
    EXPECT_EQ(e.Count(), 2u);
}

TEST(EventTest, HandlerRemovedDuringARunIsSkippedIfNotYetRun) {
    Event<> e;
    std::vector<char> got;
    Connection second;
    Connection self;
    self = e.Add([&] {
        got.push_back('1');
        self.Disconnect();    // itself
        second.Disconnect();  // a later one
    });
    second = e.Add([&] { got.push_back('2'); });
    e.Add([&] { got.push_back('3'); });
    e();
    EXPECT_EQ(got, (std::vector<char>{'1', '3'}));
    got.clear();
    e();
    EXPECT_EQ(got, (std::vector<char>{'3'}));
}

TEST(EventTest, HandlerAddedDuringARunWaitsForTheNextRun) {
    Event<> e;
    int added = 0;
    e.Add([&] { e.Add([&] { ++added; }); });
    e();
    EXPECT_EQ(added, 0);
    e();
    EXPECT_EQ(added, 1);
}

TEST(EventTest, AddOnceRunsOnceEvenWhenTheHandlerRaisesTheEventAgain) {
    Event<int> e;
    std::vector<int> got;
    e.AddOnce([&](int n) {
        got.push_back(n);
        if (n == 1) e(2);  // already disconnected: no second run
    });
    e(1);
    e(3);
    EXPECT_EQ(got, (std::vector<int>{1}));
    EXPECT_FALSE(e.HasHandlers());
}

TEST(EventTest, RemoveOwnerTakesEveryHandlerOfThatOwnerEvenMidRun) {
    Event<> e;
    int owner = 0;
    int other = 0;
    std::vector<char> got;
    e.Add([&] {
        got.push_back('a');
        e.RemoveOwner(&owner);
    }, &other);
    e.Add([&] { got.push_back('b'); }, &owner);
    e.Add([&] { got.push_back('c'); }, &owner);
    e.Add([&] { got.push_back('d'); });
    e();
    EXPECT_EQ(got, (std::vector<char>{'a', 'd'}));
    EXPECT_EQ(e.Count(), 2u);
    e.Clear();
    EXPECT_FALSE(e.HasHandlers());
}

TEST(EventTest, ConnectionsOutliveTheEventAndScopedOnesDisconnect) {
    Connection loose;
    int runs = 0;
    {
        auto e = std::make_unique<Event<>>();
        {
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
    auto e = std::make_unique<Event<>>();
    int later = 0;
    e->Add([&] { e.reset(); });
    e->Add([&] { ++later; });
    (*e)();
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(later, 1) << "the running pass finishes over its snapshot";
}

}  // namespace
