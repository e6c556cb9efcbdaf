// tavenor-cli goods-types, goods-type, goods-add, goods-edit, goods-delete, goods and stock on a
// real data file: the codes and ids printed, the lines listed, refusals with exit status 2 and
// nothing written.
#include "../store/TestDataFile.h"
#include "CliRun.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace tavenor::store::test {
namespace {

// Fixture for the goods commands. Every run first closes the fixture's connection so that the
// command line opens the data file itself.
class CliGoodsTest : public DataFileTest {
protected:
    using Run = CliRun;
    Run cli(const QStringList& args) {
        closeDb();
        return runCliOn(dataPath(), args);
    }
    // Runs a command that must succeed and returns its stdout. On failure the arguments and stderr
    // are reported.
    QString ok(const QStringList& args) {
        const Run r = cli(args);
        EXPECT_EQ(r.status, 0) << args.join(' ').toStdString() << ": " << r.err.toStdString();
        return r.out;
    }
    // Takes a snapshot of all rows of the goods tables and the two info tables as one string,
    // ordered by the first two columns so that two snapshots compare stably. The connection is
    // closed afterwards for the next run.
    QString goodsTables() {
        QString out;
        for (const char* t : {"dGoodsType", "dGoodsInfo", "dGoodsStock", "dIDInfo", "dDefInfo"}) {
            QSqlQuery q = exec(db(), QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(QLatin1String(t)));
            while (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    out += q.value(i).toString() + QLatin1Char('|');
        }
        closeDb();
        return out;
    }
};

TEST_F(CliGoodsTest, TypesGoodsAndStockThroughTheirCommands) {
    // A fresh file holds only the root type, with ID 1, an empty code and level 0.
    EXPECT_EQ(ok({"goods-types"}), "ID\t编码\t名称\t级别\t序号\n1\t\t所有分类\t0\t0\n");
    // Type codes gain two digits per level: the first top-level type is 01, its first child is
    // 0101, and "root" as parent is the same as no parent, which gives 02.
    EXPECT_EQ(ok({"goods-type", "add", "--name", "饮料"}), "01\n");
    EXPECT_EQ(ok({"goods-type", "add", "--parent", "01", "--name", "果汁"}), "0101\n");
    EXPECT_EQ(ok({"goods-type", "add", "--parent", "root", "--name", "文具"}), "02\n");
    EXPECT_EQ(ok({"goods-type", "add", "--parent", "02", "--name", "笔"}), "0201\n");
    // goods-add prints the new GoodsID; trimmed() drops the newline so it can be passed back to
    // goods-edit.
    const QString juice = ok({"goods-add", "--type", "0101", "--name", "苹果汁500ml", "--spec", "500ml",
                              "--barcode", "690123", "--price-in", "2.5", "--price-out", "4", "--stock", "12"})
                              .trimmed();
    EXPECT_EQ(juice, "1");
    // --no sets 编号 P-1 directly. The first goods, given no --no, received 100001.
    EXPECT_EQ(ok({"goods-add", "--type", "0201", "--name", "铅笔", "--no", "P-1", "--price-in", "0.35",
                  "--stock", "100"}),
              "2\n");
    // The pinyin code is built from the name (苹果汁500ml gives PGZ500ML), and the unit defaults to
    // 只.
    EXPECT_EQ(ok({"goods"}),
              "GoodsID\t编号\t品名\t拼音码\t规格\t单位\t条码\t分类\t库存\t进价\t售价\t批发价\t会员价\n"
              "1\t100001\t苹果汁500ml\tPGZ500ML\t500ml\t只\t690123\t果汁\t12\t2.5\t4\t0\t0\n"
              "2\tP-1\t铅笔\tQB\t\t只\t\t笔\t100\t0.35\t0\t0\t0\n");
    // The lowercase "pgz" matches the pinyin code. Two newlines mean the header plus one row.
    EXPECT_EQ(ok({"goods", "--search", "pgz"}).count('\n'), 2);
    EXPECT_EQ(ok({"goods", "--type", "01"}).count('\n'), 1); // only goods filed directly under it
    // 库存金额 is stock times the latest purchase price: 12 × 2.5 = 30. Unlike goods --type, stock
    // --type 01 also lists goods filed under the child 0101.
    EXPECT_EQ(ok({"stock", "--type", "01"}),
              "GoodsID\t编号\t品名\t规格\t库存\t单位\t最新售价\t最新进价\t库存金额\n"
              "1\t100001\t苹果汁500ml\t500ml\t12\t只\t0\t2.5\t30\n");
    // The costing columns for the pencil: 100 bought at 0.35 gives 35, so the cost price is 0.35.
    EXPECT_EQ(ok({"stock", "--costing", "--search", "铅"}),
              "GoodsID\t编号\t品名\t规格\t库存\t单位\t最新售价\t最新进价\t库存金额\t总进货\t总进金额\t总销售\t总售金额\t成本价\t总利润\n"
              "2\tP-1\t铅笔\t\t100\t只\t0\t0.35\t35\t100\t35\t0\t0\t0.35\t0\n");
    EXPECT_EQ(ok({"goods-edit", juice, "--stock", "7.5", "--price-out", "4.2"}), "");
    // After the edit the stock value is 7.5 × 2.5 = 18.75. It still uses the purchase price, not
    // the new 4.2.
    EXPECT_TRUE(ok({"stock"}).contains("1\t100001\t苹果汁500ml\t500ml\t7.5\t只\t0\t2.5\t18.75\n"));

    // Moving 01 under 02 re-codes its subtree; the goods follow.
    EXPECT_EQ(ok({"goods-type", "move", "01", "--to", "02"}), "01\t0202\n0101\t020201\n");
    // Header plus the pencil and the juice, which now lies in 02's subtree.
    EXPECT_EQ(ok({"stock", "--type", "02"}).count('\n'), 3);
    // After the move 饮料 is level 2 with 序号 2, and 果汁 has dropped to level 3.
    EXPECT_EQ(ok({"goods-types"}),
              "ID\t编码\t名称\t级别\t序号\n1\t\t所有分类\t0\t0\n4\t02\t文具\t1\t1\n5\t0201\t笔\t2\t1\n"
              "2\t0202\t饮料\t2\t2\n3\t020201\t果汁\t3\t1\n");
    EXPECT_EQ(ok({"goods-type", "rename", "0202", "--name", "酒水饮料"}), "");
    // Moving up swaps 序号 only; the code stays 0202 while 序号 becomes 1.
    EXPECT_EQ(ok({"goods-type", "up", "0202"}), "");
    EXPECT_TRUE(ok({"goods-types"}).contains("2\t0202\t酒水饮料\t2\t1\n"));

    // A type with goods needs --with-goods; then the goods and their stock rows go.
    const Run asked = cli({"goods-type", "delete", "020201"});
    EXPECT_EQ(asked.status, 2);
    EXPECT_EQ(asked.err, "[果汁]分类下有商品，是否将[果汁]中的商品一并删除？\n");
    EXPECT_EQ(ok({"goods-type", "delete", "020201", "--with-goods"}), "");
    // Only the pencil's stock row is left, because the juice's went with its type.
    EXPECT_EQ(scalar(db(), "SELECT count(*) FROM dGoodsStock").toInt(), 1);
    // scalar() opened the fixture's connection, so it is closed before the next command.
    closeDb();
    EXPECT_EQ(ok({"goods-delete", "2"}), "");
    // Only the header line remains.
    EXPECT_EQ(ok({"goods"}).count('\n'), 1);
}

struct Refusal {
    const char* name;
    QStringList args;
    QString message;
};
// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class CliGoodsRefusal : public CliGoodsTest, public ::testing::WithParamInterface<Refusal> {};

// Each case starts with types 01 and 0101 and one goods with ID 1, so the cases can name codes and
// ids that exist.
TEST_P(CliGoodsRefusal, PrintsTheMessageExitsTwoAndWritesNothing) {
    ok({"goods-type", "add", "--name", "饮料"});
    ok({"goods-type", "add", "--parent", "01", "--name", "果汁"});
    ok({"goods-add", "--type", "0101", "--name", "橙汁"});
    const QString before = goodsTables();
    const Run r = cli(GetParam().args);
    EXPECT_EQ(r.status, 2);
    // trimmed() drops the newline after the message.
    EXPECT_EQ(r.err.trimmed(), GetParam().message);
    EXPECT_EQ(r.out, QString());
    // The refusal must leave every goods table exactly as it was.
    EXPECT_EQ(goodsTables(), before);
}

// A name of only spaces counts as empty. "root" cannot hold goods. 1.23456 has five decimals
// against the limit of four, and 12345678901 is eleven characters against ten.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliGoodsRefusal,
    ::testing::Values(
        Refusal{"emptyName", {"goods-add", "--type", "0101", "--name", " "}, "请输入商品名称！"},
        Refusal{"unknownType", {"goods-add", "--type", "09", "--name", "苹果"}, "没有编码为[09]的商品分类！"},
        Refusal{"underRoot", {"goods-add", "--type", "root", "--name", "苹果"}, "没有编码为[root]的商品分类！"},
        Refusal{"price", {"goods-add", "--type", "0101", "--name", "苹果", "--price-in", "1元"}, "进价必须是数字！"},
        Refusal{"stock", {"goods-edit", "1", "--stock", "1.23456"}, "库存数最多只能有4位小数！"},
        Refusal{"longNo", {"goods-edit", "1", "--no", "12345678901"}, "编号不能超过10个字！"},
        Refusal{"goneGoods", {"goods-edit", "9", "--name", "x"}, "该商品已不存在，可能已被删除！"},
        Refusal{"deleteGone", {"goods-delete", "9"}, "该商品已不存在，可能已被删除！"},
        Refusal{"children", {"goods-type", "delete", "01"}, "因为[饮料]分类下还有其它分类，所以不能删除[饮料]分类！"},
        Refusal{"ownChild", {"goods-type", "move", "01", "--to", "0101"}, "不能把商品大类直接移到自己的商品子类去!"},
        Refusal{"renameEmpty", {"goods-type", "rename", "01", "--name", ""}, "分类名称不能为空！"},
        Refusal{"rootRename", {"goods-type", "rename", "root", "--name", "全部"}, "“所有分类”不能修改、删除或移动！"},
        Refusal{"up", {"goods-type", "up", "01"}, "已经是第一个分类了！"},
        Refusal{"unknownCode", {"goods-type", "down", "77"}, "没有编码为[77]的商品分类！"},
        Refusal{"listUnknown", {"stock", "--type", "77"}, "没有编码为[77]的商品分类！"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tavenor::store::test
