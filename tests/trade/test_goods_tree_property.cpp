// Random adds, moves and deletions of types (with goods filed under them) keep the coded tree
// sound: every code is its parent's code and two digits, codes are unique, Level is half the
// code's length, and every goods is filed under an existing type.
#include "TradeTestSupport.h"

#include <QRandomGenerator>
#include <QSqlQuery>

using namespace tavenor;
using namespace tavenor::trade;

namespace {

// Runs the same random walk once per seed listed in the instantiation below, so a failure replays
// identically when its seed is rerun.
class GoodsTreeProperty : public trade::test::TradeTest, public ::testing::WithParamInterface<quint32> {
protected:
    // Reads every type ID in ascending ID order; the walk calls it again at each step because
    // adds, moves and deletions change the set.
    QList<qint64> typeIds() {
        QList<qint64> ids;
        QSqlQuery q = store::exec(db(), "SELECT ID FROM dGoodsType ORDER BY ID");
        while (q.next())
            ids << q.value(0).toLongLong();
        return ids;
    }

    // Checks every row of dGoodsType plus the goods and stock tables after one step; SCOPED_TRACE
    // puts the step text on each failure, and an ASSERT here only returns from this helper, so the
    // caller must test HasFatalFailure itself.
    void checkInvariants(const QString& step) {
        SCOPED_TRACE(step.toStdString());
        QSqlQuery q = store::exec(db(), "SELECT ID, GoodsTypeNo, pGoodsTypeNo, [Level] FROM dGoodsType");
        QSet<QString> seen;
        int roots = 0;
        while (q.next()) {
            const QString code = q.value(1).toString();
            const QString parent = q.value(2).toString();
            const int level = q.value(3).toInt();
            // Neither code may be NULL: the root stores empty strings, and a NULL would never
            // equal anything in the code comparisons below.
            ASSERT_FALSE(q.value(1).isNull());
            ASSERT_FALSE(q.value(2).isNull());
            ASSERT_FALSE(seen.contains(code)) << "duplicate code " << code.toStdString();
            seen.insert(code);
            EXPECT_EQ(level, code.size() / 2) << code.toStdString();
            // A level-0 row must have the empty code and skips the parent checks; the count below
            // demands exactly one such root.
            if (level == 0) {
                ++roots;
                EXPECT_TRUE(code.isEmpty());
                continue;
            }
            EXPECT_EQ(code.size(), parent.size() + 2) << code.toStdString();
            EXPECT_TRUE(code.startsWith(parent)) << code.toStdString();
            // The last two characters are the child's own number under its parent, from 01 to 99,
            // e.g. 0203 is the third child of 02; "00" must never appear.
            const QString tail = code.right(2);
            EXPECT_TRUE(tail[0].isDigit() && tail[1].isDigit() && tail != QLatin1String("00"))
                << code.toStdString();
        }
        EXPECT_EQ(roots, 1);
        // Runs as a second pass once all codes are collected: each non-root code minus its last
        // two digits must exist, so 020301 needs 0203, and 0203 needs 02.
        for (const QString& code : std::as_const(seen)) {
            if (code.isEmpty())
                continue;
            EXPECT_TRUE(seen.contains(code.left(code.size() - 2))) << "orphan " << code.toStdString();
        }
        // A goods counts as orphaned when its TypeNo matches no type at all or matches only the
        // root (level 0), where goods are never filed.
        EXPECT_EQ(count("SELECT count(*) FROM dGoodsInfo a WHERE NOT EXISTS (SELECT 1 FROM dGoodsType b "
                        "WHERE b.GoodsTypeNo = a.TypeNo AND b.[Level] > 0)"),
                  0);
        // Equal row counts show that deleting goods together with their type also removed their
        // stock rows.
        EXPECT_EQ(count("SELECT count(*) FROM dGoodsInfo"), count("SELECT count(*) FROM dGoodsStock"));
    }
};

TEST_P(GoodsTreeProperty, RandomChangesKeepTheCodedTreeSound) {
    // The seed fixes all 300 choices below, so each parameter always produces the same sequence of
    // actions.
    QRandomGenerator random(GetParam());
    const qint64 rootId = root();
    int goods = 0;
    for (int step = 0; step < 300; ++step) {
        const QList<qint64> ids = typeIds();
        // a and b may be the same type, or either may be the root; refusing or handling such pairs
        // is left to the functions under test.
        const qint64 a = ids[random.bounded(int(ids.size()))];
        const qint64 b = ids[random.bounded(int(ids.size()))];
        // 0–3 adds a child type (40%), 4–5 files a goods, 6–7 moves a under b, 8 deletes a, and 9
        // shifts a one place among its siblings.
        const int action = random.bounded(10);
        QString what;
        if (action < 4) {
            what = QStringLiteral("add under %1").arg(a);
            addGoodsType(db(), a, QStringLiteral("类%1").arg(step));
        } else if (action < 6 && a != rootId) {
            what = QStringLiteral("goods under %1").arg(a);
            GoodsDraft d = newGoodsDraft(db());
            d.goodsName = QStringLiteral("货%1").arg(++goods);
            EXPECT_TRUE(addGoods(db(), a, d, lists).ok());
        } else if (action < 8) {
            what = QStringLiteral("move %1 to %2").arg(a).arg(b);
            const TypeMove m = moveGoodsType(db(), a, b);
            // Only a successful move is checked here: its first CodeChange is the moved type
            // itself, whose new code without the last two digits must be b's code.
            if (m.ok()) {
                EXPECT_EQ(m.moved.first().newCode.left(m.moved.first().newCode.size() - 2),
                          findGoodsType(db(), b)->code);
            }
        } else if (action < 9) {
            what = QStringLiteral("delete %1").arg(a);
            // Chooses at random whether goods under the type are deleted too; a refused deletion
            // (child types, or goods without consent) leaves the tree as it was, and the
            // invariants must hold either way.
            deleteGoodsType(db(), a, random.bounded(2) == 1);
        } else {
            what = QStringLiteral("order %1").arg(a);
            moveGoodsTypeBy(db(), a, random.bounded(2) == 1 ? 1 : -1);
        }
        checkInvariants(QStringLiteral("step %1: %2").arg(step).arg(what));
        // Stops at the first broken step, so later failures caused by the same fault do not bury
        // it.
        if (HasFatalFailure() || HasNonfatalFailure())
            return;
    }
    // With about 40% of 300 steps adding types, the tree should end well above ten types, showing
    // the walk really grew the tree rather than stalling.
    EXPECT_GT(typeIds().size(), 10);
}

INSTANTIATE_TEST_SUITE_P(Seeds, GoodsTreeProperty, ::testing::Values(1u, 7u, 2024u, 99991u));

} // namespace
