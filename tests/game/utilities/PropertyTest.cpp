/*
 * Pins the contract of an observable value: a write that changes it stores the new value and then
 * calls the listeners, and a write of the same value does nothing. Listeners are added with +=,
 * which returns a token, and are removed through that token. The later tests cover what happens
 * when a listener writes, subscribes or unsubscribes while a notification is still under way, and
 * what a copy takes along.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/utilities/Property.h"

using namespace Scripts::Utilities;

namespace {

// DEFAULT comes first and so has the value 0, which a default-constructed property is expected to
// hold.
enum class Surface { DEFAULT, DIRT, GRASS };

TEST(Property, WritesRaiseOnlyOnChange) {
    struct Case {
        bool written;
        bool raises;
    };
    // Starting from false: false, true, true, false.
    const Case writes[] = {{false, false}, {true, true}, {true, false}, {false, true}};
    Property<bool> p(false);
    std::vector<bool> heard;
    p.OnChanged += [&](bool v) { heard.push_back(v); };
    for (const Case& c : writes) {
        size_t before = heard.size();
        p.SetValue(c.written);
        EXPECT_EQ(p.Value(), c.written);
        // The assertion stops the test before back() could be called on an empty list.
        ASSERT_EQ(heard.size(), before + (c.raises ? 1 : 0)) << "writing " << c.written;
        if (c.raises) {
            EXPECT_EQ(heard.back(), c.written);
        }
    }
}

TEST(Property, SameValueEveryFrameRaisesNothing) {
    Property<Surface> p(Surface::DIRT);
    int events = 0;
    p.OnChanged += [&](Surface) { ++events; };
    for (int frame = 0; frame < 1000; ++frame) p.SetValue(Surface::DIRT);
    EXPECT_EQ(events, 0);
}

TEST(Property, DefaultConstructionHoldsTheZeroValueWithoutAnEvent) {
    Property<Surface> surface;
    Property<bool> flag;
    Property<float> number;
    EXPECT_EQ(surface.Value(), Surface::DEFAULT);
    EXPECT_FALSE(flag.Value());
    EXPECT_EQ(number.Value(), 0.0f);
}

TEST(Property, LateListenerHearsOnlyLaterChanges) {
    Property<int> p(0);
    p.SetValue(5);
    std::vector<int> heard;
    p.OnChanged += [&](int v) { heard.push_back(v); };
    EXPECT_TRUE(heard.empty());
    p.SetValue(6);
    EXPECT_EQ(heard, (std::vector<int>{6}));
}

TEST(Property, WithoutListenersOnlyTheDoNothingHandlerRuns) {
    Property<bool> p(false);
    // A property starts with one handler of its own, so a count of 1 means that nobody has
    // subscribed.
    EXPECT_EQ(p.OnChanged.Count(), 1u);
    p.SetValue(true);
    EXPECT_TRUE(p.Value());
    // No token names the do-nothing handler, so it cannot be removed.
    p.OnChanged -= CallbackToken{};
    EXPECT_EQ(p.OnChanged.Count(), 1u);
}

TEST(Property, HandlerReadingTheValueSeesTheNewOne) {
    Property<int> p(1);
    int seen = 0;
    p.OnChanged += [&](int) { seen = p.Value(); };
    p.SetValue(2);
    EXPECT_EQ(seen, 2);
}

TEST(Property, ListenersRunInSubscriptionOrderAndCanLeave) {
    Property<int> p(0);
    std::string order;
    // Assignment groups from the right, so the subscription runs first and a receives its token.
    CallbackToken a = p.OnChanged += [&](int) { order += "a"; };
    p.OnChanged += [&](int) { order += "b"; };
    p.OnChanged += [&](int) { order += "c"; };
    p.SetValue(1);
    EXPECT_EQ(order, "abc");
    p.OnChanged -= a;
    order.clear();
    p.SetValue(2);
    EXPECT_EQ(order, "bc");
    // Removing with a used token reports false and changes nothing.
    EXPECT_FALSE(p.OnChanged.Remove(a));  // already gone
}

TEST(Property, AHandlerThatWritesAgainRunsTheRuleNested) {
    Property<int> p(0);
    std::vector<std::string> log;
    p.OnChanged += [&](int v) {
        log.push_back("first " + std::to_string(v));
        if (v == 1) p.SetValue(2);
    };
    p.OnChanged += [&](int v) { log.push_back("second " + std::to_string(v)); };
    p.SetValue(1);
    // The nested write notifies everyone about 2 before the outer write's second listener hears 1.
    EXPECT_EQ(log, (std::vector<std::string>{"first 1", "first 2", "second 2", "second 1"}));
    // The outer notification still hands 1 to the second listener although the property already
    // holds 2. A listener that needs the latest value has to read it from the property instead of
    // trusting its argument.
    EXPECT_EQ(p.Value(), 2);
}

TEST(Property, SubscriptionsMadeOrDroppedDuringARaiseApplyFromTheNextOne) {
    Property<int> p(0);
    std::string order;
    // Declared ahead of the first handler because that handler captures it by reference; it
    // receives its token only further down.
    CallbackToken c;
    p.OnChanged += [&](int) {
        order += "a";
        p.OnChanged -= c;
        p.OnChanged += [&](int) { order += "d"; };
    };
    c = p.OnChanged += [&](int) { order += "c"; };
    p.SetValue(1);
    // The listener removed during the raise is still called and the one added is not, so a raise
    // works on the list as it stood at its start.
    EXPECT_EQ(order, "ac");
    order.clear();
    p.SetValue(2);
    // The first handler adds another d during this raise too, and that one again has to wait for
    // the next.
    EXPECT_EQ(order, "ad");
}

TEST(Property, CopyTakesTheValueNotTheListeners) {
    Property<int> original(3);
    int heard = 0;
    original.OnChanged += [&](int) { ++heard; };
    Property<int> copy(original);
    EXPECT_EQ(copy.Value(), 3);
    // The copy has just its own built-in handler, so writing to it cannot reach listeners of the
    // original.
    EXPECT_EQ(copy.OnChanged.Count(), 1u);
    copy.SetValue(4);
    EXPECT_EQ(heard, 0);
}

}  // namespace
