#include "core/observable.h"

#include <gtest/gtest.h>

namespace zarvo {
namespace {

TEST(Observable, EqualAssignmentIsSilentExceptTheFirst)
{
    Observable<QString> field(QString(""));
    QStringList seen;
    auto watch = field.watch([&](const QString &value) { seen.append(value); });

    field.set("");  // first assignment: notifies although equal to the default
    field.set("");  // equal: silent
    field.set("1");
    field.set("1");  // equal: silent
    EXPECT_EQ(seen, (QStringList{"", "1"}));
}

TEST(Observable, WatchersRunInsideTheAssignmentInRegistrationOrder)
{
    Observable<int> field(0);
    QStringList order;
    auto first = field.watch([&](int) { order.append("first"); });
    auto second = field.watch([&](int) { order.append("second"); });
    field.set(5);
    order.append("after set");
    EXPECT_EQ(order, (QStringList{"first", "second", "after set"}));
}

TEST(Observable, CancelledAndDroppedSubscriptionsStopWatching)
{
    Observable<int> field(0);
    int calls = 0;
    auto kept = field.watch([&](int) { ++calls; });
    {
        auto dropped = field.watch([&](int) { calls += 100; });
    }
    field.set(1);
    kept.cancel();
    field.set(2);
    EXPECT_EQ(calls, 1);
}

TEST(Observable, AWatcherMayCancelAnotherDuringNotification)
{
    Observable<int> field(0);
    Subscription second;
    int secondCalls = 0;
    auto first = field.watch([&](int) { second.cancel(); });
    second = field.watch([&](int) { ++secondCalls; });
    field.set(1);
    EXPECT_EQ(secondCalls, 0);
}

TEST(Observable, SubscriptionMayOutliveItsObservable)
{
    Subscription subscription;
    {
        Observable<int> field(0);
        subscription = field.watch([](int) {});
    }
    subscription.cancel();  // no crash
}

TEST(Observable, MapKeyAndListChangesAlwaysNotify)
{
    ObservableMap map(QVariantMap{{"open", false}});
    int mapCalls = 0;
    auto watchMap = map.watch([&](const QVariantMap &) { ++mapCalls; });
    map.setKey("open", false);  // same value, still a change notice
    map.setKey("wss", "wss://x");
    EXPECT_EQ(mapCalls, 2);
    EXPECT_EQ(map.value("wss").toString(), "wss://x");

    ObservableList<QStringList> list;
    QList<QStringList> seen;
    auto watchList = list.watch([&](const QStringList &value) { seen.append(value); });
    list.insert(0, "b");
    list.insert(0, "a");
    list.removeRange(1, 2);
    list.assignAll({"x"});
    EXPECT_EQ(seen, (QList<QStringList>{{"b"}, {"a", "b"}, {"a"}, {"x"}}));
}

}  // namespace
}  // namespace zarvo
