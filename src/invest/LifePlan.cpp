/*
 * Generates, stores and edits the life plan in dLifeInfo. lifePlanRows builds every yearly row in
 * memory from age-band tables and fixed texts. initLifePlan replaces the table's contents with
 * those rows inside one transaction, and clearLifePlan only empties it. setLifeField checks one
 * typed cell, either the money column or a listed text column, and then updates it after
 * confirming the row still exists. The pick-list functions only supply the choices offered for the
 * columns.
 */
#include "LifePlan.h"

#include "Savings.h"
#include "ledger/LedgerText.h"
#include "store/AmountInput.h"
#include "store/Database.h"
#include "store/Moment.h"

#include <QSqlError>

namespace tavenor::invest {

namespace {

// One age band. lastAge is its inclusive upper age, and the texts apply to every age above the
// previous band's lastAge.
struct Band {
    int lastAge;
    const char16_t* male;
    const char16_t* female;
};

// Returns the first band whose lastAge is at least age, so the tables must be in ascending order.
// There is no end check: age must not exceed the last band's lastAge, which is 100 in each table,
// matching kLifePlanYears. Example: age 31 in kHomePos passes 18 and 30 and stops at 60, giving 父亲
// or 母亲.
QString bandText(const Band* bands, int age, bool male) {
    for (const Band* b = bands;; ++b)
        if (age <= b->lastAge)
            return QString::fromUtf16(male ? b->male : b->female);
}

constexpr Band kHomePos[] = {{18, u"孩子", u"孩子"},
                             {30, u"成人", u"成人"},
                             {60, u"父亲", u"母亲"},
                             {90, u"祖父", u"祖母"},
                             {100, u"曾祖父", u"曾祖母"}};
// Here the two text columns are not by sex. lifePlanRows reads the first as WorkPos and the second
// as WorkArea, so age 20 gives 上学 and 学校.
constexpr Band kWorkPos[] = {{5, u"玩耍", u"家里"}, {25, u"上学", u"学校"}, {65, u"工作", u"公司"},
                             {85, u"休闲", u"家里"}, {100, u"玩耍", u"家里"}};
// Always read with male set to true, so only the first text of each band is used.
constexpr Band kCommPos[] = {{25, u"贫寒", u""}, {35, u"温饱", u""}, {55, u"小康", u""}, {100, u"富有", u""}};

// Columns written by the generation, in the order of LifeRow.
const QStringList kColumns = {
    QStringLiteral("Age"),      QStringLiteral("BeginDate"), QStringLiteral("EndDate"),
    QStringLiteral("HomeArea"), QStringLiteral("HomePos"),   QStringLiteral("HomeMark"),
    QStringLiteral("WorkArea"), QStringLiteral("WorkPos"),   QStringLiteral("WorkMark"),
    QStringLiteral("CommPos"),  QStringLiteral("CommMark"),  QStringLiteral("MyMoney"),
    QStringLiteral("MyOwner"),  QStringLiteral("MyWish"),    QStringLiteral("MyMemo")};

// The text columns setLifeField accepts. kTextTitles below gives the heading for the same
// position, used in the too-long message.
const QStringList kTextColumns = {QStringLiteral("HomeArea"), QStringLiteral("HomePos"),
                                  QStringLiteral("HomeMark"), QStringLiteral("WorkArea"),
                                  QStringLiteral("WorkPos"),  QStringLiteral("WorkMark"),
                                  QStringLiteral("CommPos"),  QStringLiteral("CommMark"),
                                  QStringLiteral("MyOwner"),  QStringLiteral("MyWish"),
                                  QStringLiteral("MyMemo")};
// Their headings, for messages.
const QStringList kTextTitles = {QStringLiteral("住所"), QStringLiteral("身份"), QStringLiteral("地位"),
                                 QStringLiteral("单位"), QStringLiteral("身份"), QStringLiteral("地位"),
                                 QStringLiteral("身份"), QStringLiteral("地位"), QStringLiteral("幸福"),
                                 QStringLiteral("愿望"), QStringLiteral("备注")};

} // namespace

// Choices offered for the columns. setLifeField does not check typed text against these lists.
const QStringList& homePosList() {
    static const QStringList list = {
        QStringLiteral("婴儿"), QStringLiteral("幼儿"),   QStringLiteral("儿童"), QStringLiteral("少年"),
        QStringLiteral("少女"), QStringLiteral("孩子"),   QStringLiteral("成人"), QStringLiteral("青年"),
        QStringLiteral("父亲"), QStringLiteral("母亲"),   QStringLiteral("中年"), QStringLiteral("中老年"),
        QStringLiteral("祖父"), QStringLiteral("祖母"),   QStringLiteral("老年"), QStringLiteral("曾祖父"),
        QStringLiteral("曾祖母")};
    return list;
}

const QStringList& workPosList() {
    static const QStringList list = {
        QStringLiteral("玩耍"), QStringLiteral("上学"), QStringLiteral("小学"), QStringLiteral("中学"),
        QStringLiteral("大学"), QStringLiteral("工作"), QStringLiteral("职员"), QStringLiteral("经理"),
        QStringLiteral("老板"), QStringLiteral("休闲"), QStringLiteral("自由职业")};
    return list;
}

const QStringList& commPosList() {
    static const QStringList list = {QStringLiteral("贫寒"), QStringLiteral("温饱"), QStringLiteral("小康"),
                                     QStringLiteral("富有"), QStringLiteral("底层"), QStringLiteral("中层"),
                                     QStringLiteral("上层")};
    return list;
}

const QStringList& markList() {
    static const QStringList list = {QStringLiteral("低"),   QStringLiteral("中"),   QStringLiteral("高"),
                                     QStringLiteral("漠视"), QStringLiteral("普通"), QStringLiteral("重要")};
    return list;
}

QList<LifeRow> lifePlanRows(const QDate& birth, bool male) {
    QList<LifeRow> rows;
    QDate begin = birth;
    // Ages run from 1 to kLifePlanYears, so every age handed to bandText stays within the tables.
    for (int i = 1; i <= kLifePlanYears; ++i) {
        LifeRow r;
        r.age = i;
        r.beginDate = begin;
        // Ends the day before the next row's begin date, so consecutive rows meet without gap or
        // overlap.
        r.endDate = begin.addYears(1).addDays(-1);
        r.homePos = bandText(kHomePos, i, male);
        r.workPos = bandText(kWorkPos, i, true);
        r.workArea = bandText(kWorkPos, i, false);
        r.commPos = bandText(kCommPos, i, true);
        QString mark;
        if (i <= 30) {
            r.homeArea = QStringLiteral("小山村");
            mark = QStringLiteral("低");
            // Examples: age 10 gives 10 × 10 × 5 = 500 and age 30 gives 30 × 10 × 25 = 7,500.
            // Below 6 it is 0. Age 31 gives 31 × 1000 × 1 = 31,000.
            r.myMoney = i >= 6 ? double(i) * 10 * (i - 5) : 0;
            r.myOwner = QStringLiteral("父母, 年轻, 梦想");
            r.myWish = QStringLiteral("做个天之娇子,英雄");
        } else if (i <= 60) {
            r.homeArea = QStringLiteral("北京");
            mark = QStringLiteral("中");
            r.myMoney = double(i) * 1000 * (i - 30);
            r.myOwner = QStringLiteral("父母, 妻儿, 希望下一代");
            r.myWish = QStringLiteral("有钱有时间就好");
        } else {
            r.homeArea = QStringLiteral("世外桃园");
            mark = QStringLiteral("高");
            r.myMoney = 1800000;
            r.myOwner = QStringLiteral("父母, 妻儿, 子孙, 健康");
            r.myWish = QStringLiteral("平安即是福");
        }
        // The one mark of the age range goes to all three mark columns.
        r.homeMark = r.workMark = r.commMark = mark;
        rows << r;
        // Steps from the previous begin, not from birth. Once a 29 February birth has moved to 28
        // February, later rows stay on the 28th.
        begin = begin.addYears(1);
    }
    return rows;
}

QString lifePlanSql() { return QStringLiteral("select * from dLifeInfo order by ID"); }

qint64 lifePlanCount(const QSqlDatabase& db) {
    return store::scalar(db, QStringLiteral("SELECT count(*) FROM dLifeInfo")).toLongLong();
}

// Deletes every row and inserts the generated ones in one transaction; commit is reached only when
// every insert succeeded.
void initLifePlan(const QSqlDatabase& db, const QDate& birth, bool male) {
    store::Transaction tx(db);
    store::exec(db, QStringLiteral("DELETE FROM dLifeInfo"));
    QStringList marks;
    // One placeholder per entry of kColumns, so the statement and the bound values below keep the
    // same count and order.
    for (int i = 0; i < kColumns.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO dLifeInfo (%1) VALUES (%2)")
                  .arg(kColumns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (const LifeRow& r : lifePlanRows(birth, male)) {
        // Values in kColumns order. Both dates are stored as the start of their day, and MyMemo
        // starts empty.
        const QVariantList values = {r.age,       store::Moment::startOf(r.beginDate).toStored(),
                                     store::Moment::startOf(r.endDate).toStored(),
                                     r.homeArea,  r.homePos,  r.homeMark, r.workArea, r.workPos,
                                     r.workMark,  r.commPos,  r.commMark, r.myMoney,  r.myOwner,
                                     r.myWish,    QString()};
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values[i]);
        // The exception leaves before commit, with the driver's error text.
        if (!q.exec())
            throw store::DbError(q.lastError().text());
    }
    tx.commit();
}

void clearLifePlan(const QSqlDatabase& db) {
    store::Transaction tx(db);
    store::exec(db, QStringLiteral("DELETE FROM dLifeInfo"));
    tx.commit();
}

// Checks the typed text before any write, returning the first problem as a message; an empty
// return means the cell was updated.
QString setLifeField(const QSqlDatabase& db, qint64 id, const QString& column, const QString& text) {
    QVariant value;
    // MyMoney is matched without regard to case and parsed with two decimals; the parsed amount is
    // stored as a double.
    if (column.compare(QLatin1String("MyMoney"), Qt::CaseInsensitive) == 0) {
        const store::AmountRules rules{2, true};
        const store::ParsedAmount p = store::parseAmount(text, rules);
        if (!p.ok())
            return store::amountProblemText(p.problem, rules);
        value = p.value.toDouble();
    } else {
        const qsizetype at = kTextColumns.indexOf(column);
        if (at < 0)
            return QStringLiteral("该列不能修改！");
        QString t = text;
        // The too-long message gets the column's title now and keeps a literal %1 in the text
        // passed on. The stored value is t after the check.
        const QString message = ledger::checkName(t, QStringLiteral("dLifeInfo"), kTextColumns[at], {},
                                                  kMsgTextTooLong.arg(kTextTitles[at], QStringLiteral("%1")));
        if (!message.isEmpty())
            return message;
        value = t;
    }
    store::Transaction tx(db);
    // Checked inside the transaction, so a row deleted since it was shown gets kMsgRowGone instead
    // of an update of nothing.
    if (!store::scalar(db, QStringLiteral("SELECT 1 FROM dLifeInfo WHERE ID = ?"), {id}).isValid())
        return kMsgRowGone;
    // The column name comes from the fixed list above, never from the caller's text.
    const QString name = column.compare(QLatin1String("MyMoney"), Qt::CaseInsensitive) == 0
                             ? QStringLiteral("MyMoney")
                             : kTextColumns[kTextColumns.indexOf(column)];
    store::exec(db, QStringLiteral("UPDATE dLifeInfo SET %1 = ? WHERE ID = ?").arg(name), {value, id});
    tx.commit();
    return {};
}

} // namespace tavenor::invest
