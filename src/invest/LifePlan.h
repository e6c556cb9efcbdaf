#pragma once
// The life plan (dLifeInfo): one row per year of age, 1 to 100, generated from a birth date.
//
// Row i begins one calendar year after row i-1 (QDate::addYears: 29 February plus one year is
// 28 February) and ends the day before the next row begins, so the rows cover the years
// without gap or overlap. The other fields follow fixed tables by age; MyMoney is
// i × 10 × (i − 5) from 6 to 30, i × 1000 × (i − 30) from 31 to 60 and 1,800,000 after.
// Generation replaces the whole plan in one transaction; so does clearing.

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace tavenor::invest {

inline constexpr int kLifePlanYears = 100;

inline const QString kMsgLifeReinit =
    QStringLiteral("您确实要重新初始化吗? 确定的话将删除原有的规划. 按取消退出.");
inline const QString kMsgLifeClear = QStringLiteral("您确实要清除吗? 确定的话将删除原有的规划. 按取消退出.");
inline const QString kMale = QStringLiteral("男");
inline const QString kFemale = QStringLiteral("女");

// Pick lists of the life plan's columns.
const QStringList& homePosList();
const QStringList& workPosList();
const QStringList& commPosList();
const QStringList& markList();

struct LifeRow {
    int age = 0;
    QDate beginDate;
    QDate endDate;
    QString homeArea, homePos, homeMark, workArea, workPos, workMark, commPos, commMark;
    double myMoney = 0;
    QString myOwner, myWish;
};

// The 100 rows of a plan (nothing written).
QList<LifeRow> lifePlanRows(const QDate& birth, bool male);

// "select * from dLifeInfo order by ID".
QString lifePlanSql();
qint64 lifePlanCount(const QSqlDatabase& db);
// Deletes the plan and writes a new one, in one transaction.
void initLifePlan(const QSqlDatabase& db, const QDate& birth, bool male);
void clearLifePlan(const QSqlDatabase& db);

// One edited cell of a row by its column name (the texts and MyMoney); the message on refusal.
QString setLifeField(const QSqlDatabase& db, qint64 id, const QString& column, const QString& text);

} // namespace tavenor::invest
