// A session's TURN relays against the local service's coturn: what libnice keeps of them once the
// session has gone.
#include "devserver_process.h"
#include "rtc/pipeline_retirement.h"
#include "rtc/rtc_class.h"
#include "test_environment.h"
#include "wait.h"

#include <QRegularExpression>

#include <mutex>
#include <set>

#pragma push_macro("signals")
#undef signals
#include <nice/debug.h>
#pragma pop_macro("signals")

namespace zarvo::rtc {
namespace {

using namespace std::chrono_literals;

// libnice's refresh records (80 KB each, one per TURN allocation), followed through its debug lines: one
// is made when an allocation is taken on or, for a duplicate libnice drops at once, when that one's
// release is sent; it is gone when it is freed. Lines come from libnice's own threads.
class RefreshRecords {
public:
    RefreshRecords()
    {
        nice_debug_enable(FALSE);
        m_handler = g_log_set_handler("libnice", G_LOG_LEVEL_DEBUG, &RefreshRecords::take, this);
    }
    ~RefreshRecords()
    {
        g_log_remove_handler("libnice", m_handler);
        nice_debug_disable(FALSE);
    }
    RefreshRecords(const RefreshRecords &) = delete;
    RefreshRecords &operator=(const RefreshRecords &) = delete;

    int made() const { return locked(m_made); }
    int duplicates() const { return locked(m_duplicates); }
    int alive() const { return int(locked(m_alive).size()); }
    bool gathered() const { return locked(m_gathered); }

private:
    template <typename T>
    T locked(const T &value) const
    {
        const std::lock_guard lock(m_mutex);
        return value;
    }

    static void take(const gchar *, GLogLevelFlags, const gchar *message, gpointer self)
    {
        static const QRegularExpression record(
            QStringLiteral("(Adding new refresh candidate|Sending request to remove TURN allocation for refresh|"
                           "Freeing candidate refresh) (0x[0-9a-f]+)"));
        auto &records = *static_cast<RefreshRecords *>(self);
        const QString line = QString::fromUtf8(message);
        const std::lock_guard lock(records.m_mutex);
        records.m_gathered = records.m_gathered || line.contains(QLatin1String("Candidate gathering FINISHED"));
        const QRegularExpressionMatch match = record.match(line);
        if (!match.hasMatch())
            return;
        const QString event = match.captured(1);
        const QString address = match.captured(2);
        if (event.startsWith(QLatin1String("Freeing"))) {
            records.m_alive.erase(address);
        } else if (records.m_alive.insert(address).second) {
            ++records.m_made;
            records.m_duplicates += event.startsWith(QLatin1String("Sending"));
        }
    }

    mutable std::mutex m_mutex;
    guint m_handler = 0;
    std::set<QString> m_alive;
    int m_made = 0;
    int m_duplicates = 0;
    bool m_gathered = false;
};

class TurnRelayReleaseTest : public zarvo::test::AgentTest {
protected:
    zarvo::test::ScopedEnv iceAddresses{"ZARVODESK_ICE_ADDRESSES", QStringLiteral("127.0.0.1")};
    zarvo::test::DevserverProcess devserver;
};

// libnice takes a relay over TCP beside the one over UDP, drops it as a duplicate and frees its record
// only when its own deallocation timer gives up: a session closed right after gathering left those
// records behind for good.
TEST_F(TurnRelayReleaseTest, ASessionClosedRightAfterGatheringLeavesNoRefreshRecord)
{
    devserver.start(0, {QStringLiteral("--turn")});
    const Json secrets = devserver.secrets();
    RefreshRecords records;
    auto rtc = std::make_unique<RTCClass>("viewer", "CTRL0001", nullptr, nullptr, nullptr);
    zarvo::test::run(rtc->init(toQString(devserver.process().ready().at("turn").at("urls")),
                               toQString(secrets.at("turnUsername")), toQString(secrets.at("turnPassword"))));
    ASSERT_TRUE(zarvo::test::run(rtc->handleOffer(3)));
    ASSERT_TRUE(zarvo::test::waitUntil([&] { return records.gathered(); }, 10s));

    rtc->close();
    zarvo::test::run(pipelinesRetired());
    RecordProperty("refreshRecordsMade", records.made());
    RecordProperty("duplicateRelays", records.duplicates());
    EXPECT_GT(records.made(), records.duplicates()) << "no relay from the TURN server";
    EXPECT_EQ(records.alive(), 0) << records.made() << " made, " << records.duplicates() << " of them duplicates";
}

}  // namespace
}  // namespace zarvo::rtc
