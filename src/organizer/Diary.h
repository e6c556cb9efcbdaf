#pragma once
// The diary: one note per day, per ISO week, per month and per year, each with a plan text
// ("计划, 愿景", `LogText`) and a facts text ("事实, 总结", `LogText2`), kept in tLogInfo.
//
// Rules:
// - A note is keyed by (LogType, LogDate). LogDate is the first day of the period (the day, the
//   Monday of the ISO week, the 1st of the month, 1 January), stored as a day at midnight and
//   compared by day, so a row an older program stored with a time or without one is the same
//   note.
// - Saving is an upsert in one transaction: a note is written only when one of its texts is
//   not empty and deleted when both are empty (null or ""). A save that changes nothing writes
//   nothing; opening a period never writes. Where an older file holds several rows of one
//   period, the oldest is the note; the others are left alone, never dropped unseen.
// - Periods are compared on the calendar: days, weeks of Monday, calendar months (year × 12 +
//   month) and years. Week numbers are ISO 8601 (week 1 holds the first Thursday).
// - Search texts are bound and matched literally ("%" and "_" are found as typed).
// - The export is a UTF-8 text file with a byte-order mark and CR LF line ends, written under a
//   temporary name and renamed: a failure leaves no half file and an older file untouched.

#include "store/GridQuery.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavenor::organizer {

enum class LogKind { Day = 1, Week = 2, Month = 3, Year = 4 };
inline constexpr LogKind kLogKinds[] = {LogKind::Day, LogKind::Week, LogKind::Month, LogKind::Year};

// "日记", "周记", "月记", "年记".
QString logKindText(LogKind kind);
// The kind of a stored LogType; nothing for another number.
std::optional<LogKind> logKindOf(int logType);
// The kind named by its word ("周记") or its number ("2"); nothing otherwise.
std::optional<LogKind> logKindFromText(const QString& text);

// The first day of the period of `kind` that holds `day`.
QDate periodStart(LogKind kind, const QDate& day);
// The last day of that period.
QDate periodEnd(LogKind kind, const QDate& day);

// ISO weeks: the number of weeks of a year (52 or 53), the Monday of a week, and the week
// number and week-year of a day (a Monday in late December may open week 1 of the next year).
int isoWeeksInYear(int year);
QDate isoWeekMonday(int year, int week);
int isoWeekOf(const QDate& day, int* weekYear = nullptr);

// One entry of the week chooser: "%-2d周:%d.%d-%d.%d" (week, month and day of its Monday and
// of its Sunday), e.g. "1 周:12.29-1.4".
struct WeekEntry {
    int week = 0;
    QDate monday;
    QString text;
};
QList<WeekEntry> weekList(int year);
QString weekEntryText(int week, const QDate& monday);

// Chooser texts: a year "%4d年", a month of the month chooser "%2d月", a day of the day list
// "%4d日", a month of the day chooser "%3d月".
QString yearEntryText(int year);
QString monthEntryText(int month);
QString dayEntryText(int day);
QString dayChooserMonthText(int month);
// "星期一" … "星期日" (Qt's day numbers, 1 = Monday).
QString weekdayName(int dayOfWeek);

// Where a period lies from today's period.
enum class Tense { Past, Current, Future };

struct PeriodTitle {
    QString text;
    Tense tense = Tense::Current;
    int distance = 0; // whole days, weeks, calendar months or years to today's period
};
// The relative word of a distance ("今天", "上上周", "历史" …); distance 0 is the current period.
QString relativeWord(LogKind kind, Tense tense, int distance);
// The page title of the period that holds `day`, seen from `today`: the relative word, then
// "日记 2025-06-02 星期一", "周记 2025年 第23周:6.2-6.8", "月记 2025年 6月" or "年记 2025年".
PeriodTitle periodTitle(LogKind kind, const QDate& day, const QDate& today);

// How search results show a note's date: day "yyyy-MM-dd", week "%d周:MM.dd-MM.dd" (Monday to
// Sunday), month "yyyy年MM月", year "yyyy年".
QString logDateDisplay(LogKind kind, const QDate& logDate);

struct DiaryNote {
    LogKind kind = LogKind::Day;
    QDate date;      // the period's first day
    qint64 id = 0;   // 0: no row yet
    QString plan;    // LogText
    QString facts;   // LogText2
    bool exists() const { return id != 0; }
};

// The note of the period that holds `day`; an empty note (id 0) when there is none. Reads only.
DiaryNote loadNote(const QSqlDatabase& db, LogKind kind, const QDate& day);

enum class SaveOutcome {
    Unchanged, // the stored texts are the given ones (or there is nothing and nothing to keep)
    Written,   // inserted or updated
    Deleted,   // both texts empty: the row went
};
struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Unchanged;
    qint64 id = 0;  // the row, 0 when there is none now
    QDate logDate;  // the period's first day
};
// Upserts the note of the period that holds `day`, in one transaction. `id` names the row being
// edited (a row shown from the search, one of several rows of a period in an older file); 0 or
// a row that is gone: the period's note. Throws store::DbError.
SaveResult saveNote(const QSqlDatabase& db, LogKind kind, const QDate& day, const QString& plan,
                    const QString& facts, qint64 id = 0);
// Sets only the plan text (a calendar cell), keeping the facts text.
SaveResult savePlan(const QSqlDatabase& db, LogKind kind, const QDate& day, const QString& plan,
                    qint64 id = 0);
// The note of one row; nothing when the row is gone or its LogType is not a kind.
std::optional<DiaryNote> loadNoteById(const QSqlDatabase& db, qint64 id);

// The first days of the periods of `kind` that hold a note, from `from` to `to` (inclusive).
QSet<QDate> notedPeriods(const QSqlDatabase& db, LogKind kind, const QDate& from, const QDate& to);

// The search: notes whose plan or facts text holds `text` (trimmed), ordered by kind and date.
// Result columns: ID, LogType, LogDate, LogText, LogText2, LogOrder (the order key).
store::GridStatement searchStatement(const QString& text);
// The columns of the search results window: "类型" and "日期".
QList<store::GridColumn> searchColumns();
// The shown text of a search cell: the kind word for LogType, the display form for LogDate.
QString searchCellText(const QString& field, int logType, const QVariant& logDate);

struct DiaryHit {
    qint64 id = 0;
    LogKind kind = LogKind::Day;
    QDate date;
    QString kindText; // "日记" …
    QString dateText; // logDateDisplay
    QString plan;
    QString facts;
};
QList<DiaryHit> searchNotes(const QSqlDatabase& db, const QString& text);

// The export of the 导出 panel.
enum class ExportContent { Plan = 1, Facts = 2 };
struct DiaryExport {
    QDate from, to; // both days included; from after to gives an empty file
    QList<LogKind> kinds;
    bool plan = false;
    bool facts = false;
};
inline const QString kMsgNoExportKind = QStringLiteral("请选择要导出的日记类型！");
inline const QString kMsgNoExportContent = QStringLiteral("请选择要导出的内容类型！");
inline const QString kMsgExportDone = QStringLiteral("文件导出成功：");
inline const QString kMsgExportFailed = QStringLiteral("文件不能写入！请检查文件夹是否存在、是否可写，"
                                                       "以及该文件是否被其他程序打开。");

// The first failing check of an export (the kind list, then the content list); nothing when
// it may run.
std::optional<QString> checkExport(const DiaryExport& request);
// The export text (without the byte-order mark): per note "日记：yyyy-MM-dd", the plan text,
// the facts text (each when chosen), then "\r\n------------\r\n", every line ended by CR LF.
QByteArray exportText(const QSqlDatabase& db, const DiaryExport& request, qint64* notes = nullptr);

struct ExportResult {
    bool ok = false;
    qint64 notes = 0;
    QString message; // the success text ("文件导出成功：" + file name) or the failure text
    QString error;   // what failed, for the command line
};
// Checks, then writes the file atomically (UTF-8 with a byte-order mark).
ExportResult exportNotes(const QSqlDatabase& db, const DiaryExport& request, const QString& path);

} // namespace tavenor::organizer
