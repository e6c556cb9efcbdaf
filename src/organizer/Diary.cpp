/*
 * Maps dates to diary periods and builds the texts shown for them, then reads, upserts, searches
 * and exports the notes of tLogInfo. A date first passes through periodStart to the first day of
 * its day, ISO week, month or year. dayKey then turns that day into a half-open text range, so a
 * stored LogDate matches whether or not it carries a time. upsert runs inside one
 * store::Transaction: it reads the old row (by id, else by period), merges the texts, and then
 * deletes, skips, inserts or updates. An export checks the request, builds the text with
 * exportText, and writes it through a QSaveFile that is committed only after every write
 * succeeded.
 */
#include "Diary.h"

#include "store/Database.h"
#include "store/Moment.h"

#include <QSaveFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <cstdlib>

namespace tavenor::organizer {

using store::Moment;

namespace {

// The bound texts of a day range: "yyyy-MM-dd" of the first day and of the day after the last.
// A stored "yyyy-MM-dd", "yyyy-MM-dd 00:00:00" or any time of the day falls inside.
QString dayKey(const QDate& day) { return Moment::startOf(day).dateText(); }

// Counts months from year 0, so a subtraction gives calendar months whatever the day counts:
// 2025-03 gives 2025 × 12 + 2 = 24302 and 2025-02 gives 24301, a distance of 1.
int monthIndex(const QDate& d) { return d.year() * 12 + d.month() - 1; }

// Pads to two characters with '0': 6 gives "06", 12 stays "12".
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// A memo's line breaks as the file writes them: CR LF.
QString withCrLf(const QString& text) {
    QString t = text;
    // The order matters: CR LF becomes LF first, so the last step does not double it; a lone CR
    // then becomes LF, and only then does every LF become CR LF. "a\r\nb\rc\n" becomes "a\nb\nc\n"
    // and then "a\r\nb\r\nc\r\n".
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

// Binds the kind, the period's first day and the day after it. The half-open range holds any time
// of that day, and ORDER BY ID LIMIT 1 returns the oldest of several rows of one period.
const QString kSelectNote = QStringLiteral(
    "SELECT ID, LogText, LogText2 FROM tLogInfo WHERE LogType = ? AND LogDate >= ? AND LogDate < ? "
    "ORDER BY ID LIMIT 1");

} // namespace

QString logKindText(LogKind kind) {
    switch (kind) {
    case LogKind::Day: return QStringLiteral("日记");
    case LogKind::Week: return QStringLiteral("周记");
    case LogKind::Month: return QStringLiteral("月记");
    case LogKind::Year: return QStringLiteral("年记");
    }
    // Reached only for a value outside the four enumerators.
    return {};
}

std::optional<LogKind> logKindOf(int logType) {
    // The enumerators are numbered 1 to 4 to match the stored LogType, so the cast keeps the
    // number.
    if (logType >= 1 && logType <= 4)
        return static_cast<LogKind>(logType);
    return std::nullopt;
}

std::optional<LogKind> logKindFromText(const QString& text) {
    const QString t = text.trimmed();
    // Accepts the word or the digit after trimming: " 2 " and "周记" both give Week.
    for (LogKind k : kLogKinds)
        if (t == logKindText(k) || t == QString::number(int(k)))
            return k;
    return std::nullopt;
}

QDate periodStart(LogKind kind, const QDate& day) {
    if (!day.isValid())
        return {};
    switch (kind) {
    case LogKind::Day: return day;
    // Qt numbers Monday 1 and Sunday 7, so this steps back 0 to 6 days: Sunday 2025-06-08 gives
    // Monday 2025-06-02.
    case LogKind::Week: return day.addDays(1 - day.dayOfWeek());
    case LogKind::Month: return QDate(day.year(), day.month(), 1);
    case LogKind::Year: return QDate(day.year(), 1, 1);
    }
    return {};
}

QDate periodEnd(LogKind kind, const QDate& day) {
    const QDate start = periodStart(kind, day);
    switch (kind) {
    case LogKind::Day: return start;
    case LogKind::Week: return start.addDays(6);
    // Steps to the 1st of the next month and back one day, so month length and leap years come
    // from QDate: 2024-02-01 gives 2024-03-01 and then 2024-02-29.
    case LogKind::Month: return start.addMonths(1).addDays(-1);
    case LogKind::Year: return QDate(start.year(), 12, 31);
    }
    return {};
}

// 28 December always lies in its year's last ISO week, so its week number is the count of weeks.
int isoWeeksInYear(int year) { return QDate(year, 12, 28).weekNumber(); }

QDate isoWeekMonday(int year, int week) {
    // 4 January is always in week 1.
    const QDate jan4(year, 1, 4);
    // Goes back to the Monday of 4 January's week, then forward whole weeks. For 2025, 4 January
    // is a Saturday (6), so week 1 starts on 2024-12-30; week 23 is 154 days later, 2025-06-02.
    return jan4.addDays(1 - jan4.dayOfWeek()).addDays(7 * (week - 1));
}

int isoWeekOf(const QDate& day, int* weekYear) { return day.weekNumber(weekYear); }

QString weekEntryText(int week, const QDate& monday) {
    const QDate sunday = monday.addDays(6);
    // A negative field width left-aligns with spaces, so week 1 gives "1 "; month and day numbers
    // are not padded.
    return QStringLiteral("%1周:%2.%3-%4.%5")
        .arg(week, -2)
        .arg(monday.month())
        .arg(monday.day())
        .arg(sunday.month())
        .arg(sunday.day());
}

QList<WeekEntry> weekList(int year) {
    QList<WeekEntry> list;
    const int weeks = isoWeeksInYear(year);
    list.reserve(weeks);
    for (int w = 1; w <= weeks; ++w) {
        const QDate monday = isoWeekMonday(year, w);
        list.append({w, monday, weekEntryText(w, monday)});
    }
    return list;
}

// Positive widths right-align with spaces: yearEntryText(2025) is "2025年", monthEntryText(6) is "
// 6月".
QString yearEntryText(int year) { return QStringLiteral("%1年").arg(year, 4); }
QString monthEntryText(int month) { return QStringLiteral("%1月").arg(month, 2); }
QString dayEntryText(int day) { return QStringLiteral("%1日").arg(day, 4); }
QString dayChooserMonthText(int month) { return QStringLiteral("%1月").arg(month, 3); }

QString weekdayName(int dayOfWeek) {
    static const char* const names[] = {"星期一", "星期二", "星期三", "星期四",
                                        "星期五", "星期六", "星期日"};
    // Guards the array index against numbers outside Qt's 1..7.
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return {};
    return QString::fromUtf8(names[dayOfWeek - 1]);
}

QString relativeWord(LogKind kind, Tense tense, int distance) {
    // Indexes the four-entry tables by kind; it depends on the kinds being numbered 1 to 4.
    const int k = int(kind) - 1;
    // A distance of 0 reads as the current period whatever the tense says.
    if (tense == Tense::Current || distance == 0) {
        static const char* const current[] = {"今天", "本周", "本月", "今年"};
        return QString::fromUtf8(current[k]);
    }
    static const char* const past1[] = {"昨天", "上周", "上月", "去年"};
    static const char* const past2[] = {"前天", "上上周", "上上月", "前年"};
    static const char* const next1[] = {"明天", "下周", "下月", "明年"};
    static const char* const next2[] = {"后天", "下下周", "下下月", "后年"};
    const bool past = tense == Tense::Past;
    if (distance == 1)
        return QString::fromUtf8(past ? past1[k] : next1[k]);
    if (distance == 2)
        return QString::fromUtf8(past ? past2[k] : next2[k]);
    // Beyond two periods away only the direction is named.
    return past ? QStringLiteral("历史") : QStringLiteral("未来");
}

PeriodTitle periodTitle(LogKind kind, const QDate& day, const QDate& today) {
    PeriodTitle t;
    const QDate start = periodStart(kind, day);
    const QDate current = periodStart(kind, today);
    // The tense compares period starts, not the raw days, so two days of one week are Current.
    t.tense = start < current ? Tense::Past : (start > current ? Tense::Future : Tense::Current);
    qint64 distance = 0;
    switch (kind) {
    case LogKind::Day: distance = current.daysTo(start); break;
    // Both starts are Mondays, so the day count is a whole multiple of 7 and the division is
    // exact: 14 days give 2 weeks.
    case LogKind::Week: distance = current.daysTo(start) / 7; break;
    // Calendar months: February seen from March is last month, whatever its length.
    case LogKind::Month: distance = monthIndex(start) - monthIndex(current); break;
    case LogKind::Year: distance = start.year() - current.year(); break;
    }
    // The sign is already held in the tense, so only the size is kept.
    t.distance = int(std::llabs(distance));
    t.text = relativeWord(kind, t.tense, t.distance);
    switch (kind) {
    case LogKind::Day:
        t.text += QStringLiteral("日记 ") + start.toString(QStringLiteral("yyyy-MM-dd")) +
                  QLatin1Char(' ') + weekdayName(start.dayOfWeek());
        break;
    case LogKind::Week: {
        int weekYear = 0;
        // The week-year may differ from the calendar year: Monday 2024-12-30 is week 1 of 2025, so
        // its title reads "2025年".
        const int week = isoWeekOf(start, &weekYear);
        t.text += QStringLiteral("周记 ") + yearEntryText(weekYear) + QStringLiteral(" 第") +
                  weekEntryText(week, start);
        break;
    }
    case LogKind::Month:
        t.text += QStringLiteral("月记 ") + yearEntryText(start.year()) + monthEntryText(start.month());
        break;
    case LogKind::Year: t.text += QStringLiteral("年记 ") + yearEntryText(start.year()); break;
    }
    return t;
}

QString logDateDisplay(LogKind kind, const QDate& logDate) {
    if (!logDate.isValid())
        return {};
    switch (kind) {
    case LogKind::Day: return logDate.toString(QStringLiteral("yyyy-MM-dd"));
    case LogKind::Week: {
        // logDate is taken as the week's Monday. Unlike weekEntryText, month and day are
        // zero-padded, and no week-year is shown.
        const QDate sunday = logDate.addDays(6);
        return QStringLiteral("%1周:%2.%3-%4.%5")
            .arg(isoWeekOf(logDate))
            .arg(twoDigits(logDate.month()), twoDigits(logDate.day()), twoDigits(sunday.month()),
                 twoDigits(sunday.day()));
    }
    case LogKind::Month: return logDate.toString(QStringLiteral("yyyy年MM月"));
    case LogKind::Year: return logDate.toString(QStringLiteral("yyyy年"));
    }
    return {};
}

DiaryNote loadNote(const QSqlDatabase& db, LogKind kind, const QDate& day) {
    DiaryNote note;
    note.kind = kind;
    // The date is set even when no row exists, so the caller can later save to this period; an
    // invalid day returns before any query.
    note.date = periodStart(kind, day);
    if (!note.date.isValid())
        return note;
    // The row with the lowest ID wins when a period holds several.
    QSqlQuery q = store::exec(db, kSelectNote, {int(kind), dayKey(note.date), dayKey(note.date.addDays(1))});
    if (q.next()) {
        note.id = q.value(0).toLongLong();
        note.plan = q.value(1).toString();
        note.facts = q.value(2).toString();
    }
    return note;
}

namespace {

// An absent plan or facts text means "keep the stored one"; savePlan relies on this to leave the
// facts alone.
SaveResult upsert(const QSqlDatabase& db, LogKind kind, const QDate& day,
                  const std::optional<QString>& plan, const std::optional<QString>& facts, qint64 rowId) {
    SaveResult r;
    r.logDate = periodStart(kind, day);
    if (!r.logDate.isValid())
        throw store::DbError(QStringLiteral("invalid diary date"));
    // commit is called only on the paths that delete, insert or update a row.
    store::Transaction unit(db);
    qint64 id = 0;
    QVariant oldPlan, oldFacts;
    auto read = [&](QSqlQuery q) {
        if (!q.next())
            return false;
        id = q.value(0).toLongLong();
        oldPlan = q.value(1);
        oldFacts = q.value(2);
        return true;
    };
    // A given row id is tried first; when that row is gone, the lookup falls back to the period's
    // oldest row.
    const bool byId =
        rowId != 0 &&
        read(store::exec(db, QStringLiteral("SELECT ID, LogText, LogText2 FROM tLogInfo WHERE ID = ?"), {rowId}));
    if (!byId)
        read(store::exec(db, kSelectNote, {int(kind), dayKey(r.logDate), dayKey(r.logDate.addDays(1))}));
    // A stored NULL reads as an empty string here, so it counts as empty in the checks below.
    const QString newPlan = plan ? *plan : oldPlan.toString();
    const QString newFacts = facts ? *facts : oldFacts.toString();
    // Both texts empty: an existing row is deleted; with no row there is nothing to do, and the
    // result stays Unchanged with id 0.
    if (newPlan.isEmpty() && newFacts.isEmpty()) {
        if (id != 0) {
            store::exec(db, QStringLiteral("DELETE FROM tLogInfo WHERE ID = ?"), {id});
            unit.commit();
            r.outcome = SaveOutcome::Deleted;
        }
        return r;
    }
    // The merged texts equal the stored ones, so nothing is written and the outcome stays
    // Unchanged with the row's id.
    if (id != 0 && oldPlan.toString() == newPlan && oldFacts.toString() == newFacts) {
        r.id = id;
        return r;
    }
    // An empty text is stored as NULL, as an untouched memo of a new row is.
    auto stored = [](const QString& t) { return t.isEmpty() ? QVariant() : QVariant(t); };
    // A new row stores LogDate as the period's first day at midnight; its id comes from the
    // insert.
    if (id == 0) {
        QSqlQuery ins = store::exec(db,
                                    QStringLiteral("INSERT INTO tLogInfo(LogType, LogDate, LogText, LogText2) "
                                                   "VALUES (?, ?, ?, ?)"),
                                    {int(kind), Moment::startOf(r.logDate).toStored(), stored(newPlan),
                                     stored(newFacts)});
        id = ins.lastInsertId().toLongLong();
    } else {
        store::exec(db, QStringLiteral("UPDATE tLogInfo SET LogText = ?, LogText2 = ? WHERE ID = ?"),
                    {stored(newPlan), stored(newFacts), id});
    }
    unit.commit();
    r.outcome = SaveOutcome::Written;
    r.id = id;
    return r;
}

} // namespace

SaveResult saveNote(const QSqlDatabase& db, LogKind kind, const QDate& day, const QString& plan,
                    const QString& facts, qint64 id) {
    // Both texts are given, so neither is kept from the stored row.
    return upsert(db, kind, day, plan, facts, id);
}

SaveResult savePlan(const QSqlDatabase& db, LogKind kind, const QDate& day, const QString& plan, qint64 id) {
    return upsert(db, kind, day, plan, std::nullopt, id);
}

std::optional<DiaryNote> loadNoteById(const QSqlDatabase& db, qint64 id) {
    QSqlQuery q = store::exec(db, QStringLiteral("SELECT LogType, LogDate, LogText, LogText2 FROM tLogInfo WHERE ID = ?"),
                              {id});
    if (!q.next())
        return std::nullopt;
    const std::optional<LogKind> kind = logKindOf(q.value(0).toInt());
    // The stored date is moved to its period's first day below, so the note carries the same date
    // that loadNote would give it.
    const QDate day = Moment::fromStored(q.value(1)).date();
    if (!kind || !day.isValid())
        return std::nullopt;
    DiaryNote n;
    n.kind = *kind;
    n.date = periodStart(*kind, day);
    n.id = id;
    n.plan = q.value(2).toString();
    n.facts = q.value(3).toString();
    return n;
}

QSet<QDate> notedPeriods(const QSqlDatabase& db, LogKind kind, const QDate& from, const QDate& to) {
    QSet<QDate> days;
    // substr(LogDate, 1, 10) keeps the day of both "yyyy-MM-dd" and "yyyy-MM-dd hh:mm:ss", and
    // DISTINCT merges rows of one day. The upper bound is the day after `to`, so `to` itself is
    // included.
    QSqlQuery q = store::exec(db,
                              QStringLiteral("SELECT DISTINCT substr(LogDate, 1, 10) FROM tLogInfo "
                                             "WHERE LogType = ? AND LogDate >= ? AND LogDate < ?"),
                              {int(kind), dayKey(from), dayKey(to.addDays(1))});
    while (q.next()) {
        const QDate d = QDate::fromString(q.value(0).toString(), Qt::ISODate);
        if (d.isValid())
            days.insert(periodStart(kind, d));
    }
    return days;
}

namespace {

QString likeContains(const QString& text) {
    QString t = text.trimmed();
    // The backslash is escaped first, so the escapes added for '%' and '_' are not doubled:
    // "50%_x" becomes "%50\%\_x%".
    t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    t.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    t.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + t + QLatin1Char('%');
}

QDate storedDay(const QVariant& v) { return Moment::fromStored(v).date(); }

} // namespace

store::GridStatement searchStatement(const QString& text) {
    store::GridStatement s;
    // The order key: kind, then day; one sort column keeps the grid's keyset reads simple.
    s.sql = QStringLiteral(
        "SELECT ID, LogType, LogDate, LogText, LogText2, LogType || ' ' || LogDate AS LogOrder "
        "FROM tLogInfo WHERE LogText LIKE ? ESCAPE '\\' OR LogText2 LIKE ? ESCAPE '\\'");
    const QString pattern = likeContains(text);
    s.binds = {pattern, pattern};
    s.sort = {QStringLiteral("LogOrder"), false};
    return s;
}

QList<store::GridColumn> searchColumns() {
    store::GridColumn type;
    type.field = QStringLiteral("LogType");
    type.title = QStringLiteral("类型");
    type.width = 60;
    type.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    store::GridColumn date;
    date.field = QStringLiteral("LogDate");
    date.title = QStringLiteral("日期");
    date.width = 130;
    return {type, date};
}

QString searchCellText(const QString& field, int logType, const QVariant& logDate) {
    const std::optional<LogKind> kind = logKindOf(logType);
    // The field name matches in any case. An unknown LogType shows its number, and its date falls
    // back to the plain day form.
    if (field.compare(QLatin1String("LogType"), Qt::CaseInsensitive) == 0)
        return kind ? logKindText(*kind) : QString::number(logType);
    if (!kind)
        return storedDay(logDate).toString(QStringLiteral("yyyy-MM-dd"));
    return logDateDisplay(*kind, storedDay(logDate));
}

QList<DiaryHit> searchNotes(const QSqlDatabase& db, const QString& text) {
    const store::GridStatement s = searchStatement(text);
    QSqlQuery q = store::exec(db, s.selectAllSql(), s.binds);
    QList<DiaryHit> hits;
    while (q.next()) {
        DiaryHit h;
        h.id = q.value(0).toLongLong();
        const int type = q.value(1).toInt();
        // An unknown LogType is loaded as Day, while kindText still shows its number.
        h.kind = logKindOf(type).value_or(LogKind::Day);
        h.date = storedDay(q.value(2));
        h.kindText = searchCellText(QStringLiteral("LogType"), type, {});
        h.dateText = searchCellText(QStringLiteral("LogDate"), type, q.value(2));
        h.plan = q.value(3).toString();
        h.facts = q.value(4).toString();
        hits.append(h);
    }
    return hits;
}

std::optional<QString> checkExport(const DiaryExport& request) {
    if (request.kinds.isEmpty())
        return kMsgNoExportKind;
    if (!request.plan && !request.facts)
        return kMsgNoExportContent;
    return std::nullopt;
}

QByteArray exportText(const QSqlDatabase& db, const DiaryExport& request, qint64* notes) {
    // The IN list always has four binds; a kind not chosen leaves its slot at 0, a number no
    // LogKind has.
    int types[4] = {0, 0, 0, 0};
    for (LogKind k : request.kinds)
        types[int(k) - 1] = int(k);
    QSqlQuery q = store::exec(
        db,
        QStringLiteral("SELECT LogType, LogDate, LogText, LogText2 FROM tLogInfo "
                       "WHERE LogType IN (?, ?, ?, ?) AND LogDate >= ? AND LogDate < ? "
                       "ORDER BY LogType, LogDate, ID"),
        {types[0], types[1], types[2], types[3], dayKey(request.from), dayKey(request.to.addDays(1))});
    QString out;
    const QString eol = QStringLiteral("\r\n");
    const QString separator = QStringLiteral("\r\n------------\r\n");
    qint64 count = 0;
    while (q.next()) {
        const std::optional<LogKind> kind = logKindOf(q.value(0).toInt());
        // An unknown LogType leaves the label before "：" empty.
        out += (kind ? logKindText(*kind) : QString()) + QStringLiteral("：") +
               storedDay(q.value(1)).toString(QStringLiteral("yyyy-MM-dd")) + eol;
        if (request.plan)
            out += withCrLf(q.value(2).toString()) + eol;
        if (request.facts)
            out += withCrLf(q.value(3).toString()) + eol;
        // Each note thus ends with "\r\n------------\r\n\r\n".
        out += separator + eol;
        ++count;
    }
    // The count is reported only when the caller asks for it.
    if (notes)
        *notes = count;
    return out.toUtf8();
}

ExportResult exportNotes(const QSqlDatabase& db, const DiaryExport& request, const QString& path) {
    ExportResult r;
    // A refused request sets both texts and opens no file.
    if (const auto refusal = checkExport(request)) {
        r.message = *refusal;
        r.error = *refusal;
        return r;
    }
    const QByteArray text = exportText(db, request, &r.notes);
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    if (ok)
        ok = file.write("\xEF\xBB\xBF", 3) == 3 && file.write(text) == text.size();
    if (ok)
        ok = file.commit();
    else if (file.isOpen())
        file.cancelWriting();
    if (!ok) {
        r.error = file.errorString();
        r.message = kMsgExportFailed;
        return r;
    }
    r.ok = true;
    // The success text shows only the file name, not its folder.
    r.message = kMsgExportDone + QFileInfo(path).fileName();
    return r;
}

} // namespace tavenor::organizer
