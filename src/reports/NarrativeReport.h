#pragma once
// The narrative report (财务日报, 财务月报, 财务年报): what the secretary Tibbe says, as lines of
// text per step of the reading. The window paces the steps; the command line prints them at
// once.
//
// Periods are ranges on the indexed date columns: the day report's counts take the recording
// date (OccurDate) of the chosen day, its details the business date (BusiDate) of that day;
// the month and year reports take the business dates of the chosen month or year. Amounts are
// converted to 元 line by line (reports/ConvertedAmounts.h); "%f" shows two decimals.

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavenor::reports {

enum class ReportKind { Day = 1, Month = 2, Year = 3 };

// The caption of the window: "财务日报", "财务月报", "财务年报".
QString reportCaption(ReportKind kind);
// The kind of a command-line word ("day", "month", "year").
std::optional<ReportKind> reportKindOf(const QString& word);

struct ReportRequest {
    ReportKind kind = ReportKind::Day;
    QDate period;  // the day; the month's or year's first day
    QDate today;   // the date of the closing line
    QString caption;  // the main window's caption
    QString userName; // trimmed when used
};

// The first and last step the reading speaks at.
inline constexpr int kReportFirstStep = 1;
inline constexpr int kReportLastStep = 20;

// The greeting said once when the window opens.
QString reportGreeting(const ReportRequest& r);
// The lines of one step (1 to 20); none for a step that only waits.
QStringList reportStepLines(const QSqlDatabase& db, const ReportRequest& r, int step);
// Every line: the greeting, then each step's lines in order.
QStringList reportLines(const QSqlDatabase& db, const ReportRequest& r);

// The two farewell lines of "让秘书先退下，我要慢慢研究。", naming where remarks go
// (store::contactMail, store::siteUrl).
QStringList reportFarewell(const QString& userName, const QString& contactMail, const QString& webSite);

// The years the report offers: 2009 to 2038, and every year from the first batch's business
// year to `thisYear` beyond them.
QList<int> reportYears(const QSqlDatabase& db, int thisYear);

} // namespace tavenor::reports
