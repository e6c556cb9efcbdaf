// The change hub hears every committed write of its connection once, and nothing rolled back.
#include "TestDataFile.h"
#include "store/ChangeHub.h"

#include <QCoreApplication>

using namespace tavenor::store;
using namespace tavenor::store::test;

namespace {

// The hub is attached to the test's connection before any write, and every changed signal is
// stored in heard.
class ChangeHubTest : public DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        hub.attach(db());
        QObject::connect(&hub, &ChangeHub::changed, [this](const DataChange& c) { heard.push_back(c); });
    }
    void TearDown() override {
        // Detaching comes before the base TearDown closes the connection the hub is attached to.
        hub.detach();
        DataFileTest::TearDown();
    }
    // Changes are delivered through the event loop, so events must be processed before heard is
    // checked.
    void settle() { QCoreApplication::processEvents(); }

    ChangeHub hub;
    std::vector<DataChange> heard;
};

} // namespace

// One transaction writing two tables gives one change with both kinds. The currency keys include
// the ID of the inserted row.
TEST_F(ChangeHubTest, ACommittedUnitIsHeardOnceWithItsKindsAndKeys) {
    {
        Transaction tx(db());
        exec(db(), QStringLiteral("INSERT INTO dCurInfo(CurType, CurTypeName, CurRate) VALUES(77,'测试',1)"));
        exec(db(), QStringLiteral("UPDATE dSysCfg SET SoftTitle = SoftTitle"));
        tx.commit();
    }
    EXPECT_TRUE(heard.empty()) << "delivered on the event loop, never inside the commit";
    settle();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].touches(DataKind::Currencies));
    EXPECT_TRUE(heard[0].touches(DataKind::Settings));
    EXPECT_FALSE(heard[0].touches(DataKind::Batches));
    const qint64 id = scalar(db(), QStringLiteral("SELECT ID FROM dCurInfo WHERE CurType=77")).toLongLong();
    EXPECT_TRUE(heard[0].keysOf(DataKind::Currencies).contains(id));
}

TEST_F(ChangeHubTest, ARolledBackUnitIsNotHeard) {
    {
        Transaction tx(db());
        exec(db(), QStringLiteral("INSERT INTO dCurInfo(CurType, CurTypeName, CurRate) VALUES(77,'测试',1)"));
    } // no commit
    settle();
    EXPECT_TRUE(heard.empty());
}

// Two separate statements and a report made in the same turn merge into one change. A kind
// reported by hand carries no keys, which means any row.
TEST_F(ChangeHubTest, SeveralCommitsInOneTurnAreHeardTogether) {
    exec(db(), QStringLiteral("INSERT INTO dCurInfo(CurType, CurTypeName, CurRate) VALUES(78,'甲',1)"));
    exec(db(), QStringLiteral("DELETE FROM dCurInfo WHERE CurType = 78"));
    hub.report(DataKind::Contacts);
    settle();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].touches(DataKind::Currencies | DataKind::Contacts));
    EXPECT_TRUE(heard[0].keysOf(DataKind::Contacts).isEmpty()) << "reported by kind: any row";
}

TEST_F(ChangeHubTest, ASubscriberHearsOnlyItsKinds) {
    QObject view;
    int reloads = 0;
    // The subscriber is tied to view and named kinds. Reports touching only other kinds never
    // reach it.
    hub.subscribe(&view, DataKind::Currencies, [&](const DataChange&) { ++reloads; });
    hub.report(DataKind::Diary);
    settle();
    EXPECT_EQ(reloads, 0);
    hub.report(DataKind::Currencies | DataKind::Diary);
    // Both reports come before settle, so they merge into one delivery and the subscriber runs
    // once.
    hub.report(DataKind::Currencies);
    settle();
    EXPECT_EQ(reloads, 1);
}

TEST(DataChangeTest, TooManyKeysMeanAnyRow) {
    DataChange c;
    // Past some number of noted keys, the list is dropped and the kind means any row. Later notes
    // do not bring a list back.
    for (int i = 0; i < 20000; ++i)
        c.note(DataKind::Batches, i);
    EXPECT_TRUE(c.touches(DataKind::Batches));
    EXPECT_TRUE(c.keysOf(DataKind::Batches).isEmpty());
    c.note(DataKind::Batches, 1); // stays "any row"
    EXPECT_TRUE(c.keysOf(DataKind::Batches).isEmpty());
}
