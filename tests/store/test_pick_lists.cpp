// The pick-lists of dDefInfo: loading, remembering entries and saving them back.
#include "TestDataFile.h"
#include "store/PickLists.h"

using namespace tavenor::store;
using namespace tavenor::store::test;

namespace {

// Reads and writes dDefInfo rows directly, apart from PickLists, so tests can set what load sees
// and check what save wrote.
class PickListsTest : public DataFileTest {
protected:
    // Every row of the type is deleted first, so each case starts with exactly the given rows.
    void replaceRows(const QString& defType, const std::vector<std::pair<int, QString>>& rows) {
        exec(db(), QStringLiteral("DELETE FROM dDefInfo WHERE DefType = ?"), {defType});
        for (const auto& [recNo, text] : rows)
            exec(db(), QStringLiteral("INSERT INTO dDefInfo(DefType, RecNo, DefText) VALUES(?, ?, ?)"),
                 {defType, recNo, text});
    }
    // The list's rows as (RecNo, DefText) pairs in RecNo order, the order used to check save.
    std::vector<std::pair<int, QString>> rows(const QString& defType) {
        std::vector<std::pair<int, QString>> out;
        QSqlQuery q = exec(db(), QStringLiteral("SELECT RecNo, DefText FROM dDefInfo WHERE DefType = ? "
                                                "ORDER BY RecNo"),
                           {defType});
        while (q.next())
            out.emplace_back(q.value(0).toInt(), q.value(1).toString());
        return out;
    }
};

} // namespace

// FinaInfo is loaded as kFinaInfoSlots entries, the slot at index RecNo - 1. Slots without a row
// read "0". finaInfoSlot counts from 1, so slot 2 is index 1, and slot 19, past the end, also
// reads "0".
TEST_F(PickListsTest, FinaInfoHasEighteenSlotsWithZeroForMissingRows) {
    replaceRows(QStringLiteral("FinaInfo"), {{2, QStringLiteral("1001")}, {5, QStringLiteral("1002")}});
    PickLists lists;
    lists.load(db());
    QStringList wanted(PickLists::kFinaInfoSlots, QStringLiteral("0"));
    wanted[1] = QStringLiteral("1001");
    wanted[4] = QStringLiteral("1002");
    EXPECT_EQ(lists.list(QStringLiteral("FinaInfo")), wanted);
    EXPECT_EQ(lists.finaInfoSlot(2), QStringLiteral("1001"));
    EXPECT_EQ(lists.finaInfoSlot(5), QStringLiteral("1002"));
    EXPECT_EQ(lists.finaInfoSlot(18), QStringLiteral("0"));
    EXPECT_EQ(lists.finaInfoSlot(19), QStringLiteral("0"));

    // Saved back as all eighteen slots.
    lists.setFinaInfoSlot(17, QStringLiteral("1005"));
    // save writes every slot, including those holding "0", so the rows come back numbered 1 to 18.
    lists.save(db());
    const auto saved = rows(QStringLiteral("FinaInfo"));
    ASSERT_EQ(saved.size(), size_t(PickLists::kFinaInfoSlots));
    EXPECT_EQ(saved[1], std::make_pair(2, QStringLiteral("1001")));
    EXPECT_EQ(saved[16], std::make_pair(17, QStringLiteral("1005")));
    EXPECT_EQ(saved[17], std::make_pair(18, QStringLiteral("0")));
}

// entryMode is read from the FinaInputType row with RecNo 1, and the text "1" gives 1. Each other
// case here gives 2, including a "1" held only at RecNo 2.
TEST_F(PickListsTest, EntryModeComesFromTheFirstRow) {
    const struct {
        const char* what;
        std::vector<std::pair<int, QString>> rows;
        int mode;
    } cases[] = {
        {"no rows", {}, 2},
        {"one", {{1, QStringLiteral("1")}}, 1},
        {"two", {{1, QStringLiteral("2")}}, 2},
        {"not a number", {{1, QStringLiteral("abc")}}, 2},
        {"empty text", {{1, QString()}}, 2},
        {"only a second row", {{2, QStringLiteral("1")}}, 2},
    };
    // Each case replaces the rows and loads a new PickLists, so nothing carries over from the case
    // before.
    for (const auto& c : cases) {
        replaceRows(QStringLiteral("FinaInputType"), c.rows);
        PickLists lists;
        lists.load(db());
        EXPECT_EQ(lists.entryMode(), c.mode) << c.what;
    }
}

// With no FinaInputType rows at all, save must create the RecNo 1 row holding the mode as text.
TEST_F(PickListsTest, EntryModeIsSavedInTheFirstRow) {
    replaceRows(QStringLiteral("FinaInputType"), {});
    PickLists lists;
    lists.load(db());
    lists.setEntryMode(1);
    lists.save(db());
    PickLists again;
    again.load(db());
    EXPECT_EQ(again.entryMode(), 1);
    EXPECT_EQ(rows(QStringLiteral("FinaInputType")),
              (std::vector<std::pair<int, QString>>{{1, QStringLiteral("1")}}));
}

// remember trims the text and ignores it when nothing is left. New text goes in front. Text
// already in the list swaps places with the first entry and does not shift the others: "c" in
// a,b,c,d gives c,b,a,d.
TEST(PickListsRemember, MovesTheTextToTheFront) {
    const QStringList abcd = {"a", "b", "c", "d"};
    const struct {
        const char* what;
        QStringList before;
        QString text;
        QStringList after;
    } cases[] = {
        {"new text goes first", abcd, "e", {"e", "a", "b", "c", "d"}},
        {"later text swaps with the first", abcd, "c", {"c", "b", "a", "d"}},
        {"last text swaps with the first", abcd, "d", {"d", "b", "c", "a"}},
        {"first text stays", abcd, "a", abcd},
        {"blanks are trimmed", abcd, "  c\t", {"c", "b", "a", "d"}},
        {"blank text is ignored", abcd, "   ", abcd},
        {"empty text is ignored", abcd, "", abcd},
        {"into an empty list", {}, "现金", {"现金"}},
        {"Chinese text found later", {"工资", "奖金", "现金"}, " 现金 ", {"现金", "奖金", "工资"}},
    };
    for (const auto& c : cases) {
        PickLists lists;
        // No database is needed: setList fills the list in memory.
        lists.setList(QStringLiteral("BatchNameGet"), c.before);
        lists.remember(QStringLiteral("BatchNameGet"), c.text);
        EXPECT_EQ(lists.list(QStringLiteral("BatchNameGet")), c.after) << c.what;
    }
}

// load orders the entries by RecNo, 3, 7 and 9, and save numbers them again as 1, 2 and 3.
TEST_F(PickListsTest, SaveRenumbersFromOneClosingGaps) {
    replaceRows(QStringLiteral("FinaGet"), {{9, QStringLiteral("年终奖")},
                                            {3, QStringLiteral("工资")},
                                            {7, QStringLiteral("奖金")}});
    PickLists lists;
    lists.load(db());
    EXPECT_EQ(lists.list(QStringLiteral("FinaGet")),
              (QStringList{QStringLiteral("工资"), QStringLiteral("奖金"), QStringLiteral("年终奖")}));
    lists.save(db());
    EXPECT_EQ(rows(QStringLiteral("FinaGet")),
              (std::vector<std::pair<int, QString>>{{1, QStringLiteral("工资")},
                                                    {2, QStringLiteral("奖金")},
                                                    {3, QStringLiteral("年终奖")}}));
}

// Rows of a DefType this store does not use must keep their text and their RecNos, 5 and 9,
// through load and save.
TEST_F(PickListsTest, SaveLeavesListsOfOtherProgramsAlone) {
    replaceRows(QStringLiteral("MyOwnList"), {{5, QStringLiteral("keep me")}, {9, QStringLiteral("保留")}});
    PickLists lists;
    lists.load(db());
    lists.save(db());
    EXPECT_EQ(rows(QStringLiteral("MyOwnList")),
              (std::vector<std::pair<int, QString>>{{5, QStringLiteral("keep me")}, {9, QStringLiteral("保留")}}));
}

// Quotes, a percent sign, underscores, a character outside the Basic Multilingual Plane, SQL-like
// text and a line break must all come back unchanged. The connection is closed between save and
// the second load.
TEST_F(PickListsTest, EveryListSurvivesSaveAndLoadUnchanged) {
    const QStringList awkward = {QStringLiteral("it's \"quoted\""), QStringLiteral("100%"),
                                 QStringLiteral("_under_score"), QStringLiteral("😀记账"),
                                 QStringLiteral("'); DELETE FROM dDefInfo; --"),
                                 QStringLiteral("换行\n第二行")};
    PickLists lists;
    lists.load(db());
    lists.setList(QStringLiteral("QueryData"), awkward);
    lists.remember(QStringLiteral("Goods_Color"), QStringLiteral("紫色"));
    lists.save(db());
    closeDb();

    PickLists again;
    again.load(db());
    EXPECT_EQ(again.list(QStringLiteral("QueryData")), awkward);
    // Every named list must come back as it was saved, not only the two this test changed.
    for (const QString& name : PickLists::names())
        EXPECT_EQ(again.list(name), lists.list(name)) << name.toStdString();
    EXPECT_EQ(again.list(QStringLiteral("Goods_Color")).first(), QStringLiteral("紫色"));
    // FinaCredit is not touched here, so its first entry is still the one the data file held.
    EXPECT_EQ(again.list(QStringLiteral("FinaCredit")).first(), QStringLiteral("工行信用卡"));
}
