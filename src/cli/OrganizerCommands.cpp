/*
 * Implements the organizer's command-line verbs: the lunar calendar lookup, diary notes, reminders
 * with their timed tasks, and the data search. Each command reads a subcommand and its words from
 * ctx.args and checks them before the data file is touched. Argument refusals go to ctx.err with
 * the usage text and exit status 2, while results go to ctx.out as tab-separated rows or a single
 * line. Reading paths open the database read-only and close it straight away. Writing paths first
 * take the data file's lock, then open read-write, and close the connection before the lock leaves
 * scope. readOptions and onlyOptions turn trailing words into a name-to-value table and refuse
 * names a subcommand does not take.
 */
#include "OrganizerCommands.h"

#include "organizer/DateCn.h"
#include "organizer/Diary.h"
#include "organizer/Reminders.h"
#include "store/DataFileLock.h"
#include "store/Database.h"
#include "store/Moment.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <optional>

namespace tavenor::cli {

// Each input line is handled on its own; after the message for a malformed date is written to
// ctx.err, the lambda returns false to eachInputLine.
int cmdLunar(CliContext& ctx) {
    using namespace tavenor::organizer;
    return eachInputLine(ctx, [&](const QString& input, QTextStream& out) {
        const QString trimmed = input.trimmed();
        const QDate date = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
        // Both conditions must hold, a valid parse and exactly ten characters after trimming, so
        // the echoed first field is always the full YYYY-MM-DD text.
        if (!date.isValid() || trimmed.size() != 10) {
            ctx.err << "tavenor-cli: " << kMsgCliBadDay.arg(input) << '\n';
            return false;
        }
        const LunarDay d = lunarDay(date);
        const QChar tab(QLatin1Char('\t'));
        // The line has ten fields in a fixed order; the leap flag is printed as 1 or 0 rather than
        // as a bool.
        out << trimmed << tab << d.month << tab << d.day << tab << (d.leap ? 1 : 0) << tab
            << lunarDateText(date) << tab << solarTerm(date) << tab << lunarFestival(date) << tab
            << gregorianFestival(date) << tab << stemBranchAnimal(date) << tab << starSign(date);
        return true;
    });
}

} // namespace tavenor::cli

namespace tavenor::cli {

namespace {

using namespace tavenor::organizer;

// refuse in cmdDiary prints this after every argument refusal, so it must list every subcommand
// and option that the code below accepts.
const char* const kDiaryUsage =
    "usage: tavenor-cli diary set --kind 日记|周记|月记|年记 --date YYYY-MM-DD [--plan T] [--facts T]\n"
    "       tavenor-cli diary show --kind K --date YYYY-MM-DD [--today YYYY-MM-DD]\n"
    "       tavenor-cli diary search TEXT\n"
    "       tavenor-cli diary export --from YYYY-MM-DD --to YYYY-MM-DD --kinds 日记,周记,月记,年记\n"
    "                                --content 计划愿景,事实总结 --out FILE\n"
    "       tavenor-cli diary weeks --year YYYY";

// "--name value" pairs, and the names among `flags` that take no value ("1"); a name given twice
// keeps the last value. False on a stray word.
bool readOptions(const QStringList& args, QHash<QString, QString>& options, QString& refusal,
                 const QStringList& flags = {}) {
    for (int i = 0; i < args.size(); ++i) {
        // Flags are tested before the "--" check, so a flag never consumes the following word;
        // e.g. "--paused --title X" with --paused as a flag yields {--paused: 1, --title: X}.
        if (flags.contains(args[i])) {
            options.insert(args[i], QStringLiteral("1"));
            continue;
        }
        if (!args[i].startsWith(QLatin1String("--"))) {
            refusal = QStringLiteral("多余的参数：%1").arg(args[i]);
            return false;
        }
        // An option in last place has no value, so it is refused rather than stored empty.
        if (i + 1 >= args.size()) {
            refusal = QStringLiteral("缺少参数值：%1").arg(args[i]);
            return false;
        }
        // The value is taken as it stands even when it begins with "--", so "--plan --facts"
        // stores "--facts" as the plan.
        options.insert(args[i], args[i + 1]);
        ++i;
    }
    return true;
}

// False (and the refusal) when an option is not one of `names`.
bool onlyOptions(const QHash<QString, QString>& options, std::initializer_list<const char*> names, QString& refusal) {
    // Only the first unknown name met is reported, and QHash iteration order is unspecified, so
    // the named one can vary when several are unknown.
    for (auto it = options.cbegin(); it != options.cend(); ++it) {
        bool known = false;
        for (const char* n : names)
            known = known || it.key() == QLatin1String(n);
        if (!known) {
            refusal = QStringLiteral("未知的选项：%1").arg(it.key());
            return false;
        }
    }
    return true;
}

// Applies the same rule as cmdLunar, so callers treat nullopt alike for a missing option and a
// malformed one.
std::optional<QDate> dateOf(const QString& text) {
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid() || text.trimmed().size() != 10)
        return std::nullopt;
    return d;
}

} // namespace

// search takes its query as a positional word and is handled before option parsing; every other
// subcommand takes --name value pairs.
int cmdDiary(CliContext& ctx) {
    // Every argument refusal exits with 2 and repeats the full usage text; failures met while
    // running the work use 1 instead.
    auto refuse = [&](const QString& message) {
        ctx.err << message << '\n' << kDiaryUsage << '\n';
        return 2;
    };
    if (ctx.args.isEmpty())
        return refuse(QStringLiteral("缺少子命令"));
    const QString sub = ctx.args.first();
    QStringList rest = ctx.args.mid(1);

    if (sub == QLatin1String("search")) {
        if (rest.size() != 1)
            return refuse(QStringLiteral("diary search 需要一个查询内容"));
        // Searching only reads, so no lock is taken.
        QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadOnly);
        ctx.out << "类型\t日期\n";
        for (const DiaryHit& h : searchNotes(db, rest.first()))
            ctx.out << h.kindText << '\t' << h.dateText << '\n';
        store::closeDatabase(db);
        return 0;
    }

    QHash<QString, QString> o;
    QString refusal;
    if (!readOptions(rest, o, refusal))
        return refuse(refusal);
    // Binds the shared option table and refusal text, so each subcommand lists only the names it
    // accepts.
    auto allowed = [&](std::initializer_list<const char*> names) { return onlyOptions(o, names, refusal); };

    if (sub == QLatin1String("weeks")) {
        if (!allowed({"--year"}))
            return refuse(refusal);
        bool ok = false;
        const int year = o.value(QStringLiteral("--year")).toInt(&ok);
        // Years outside 1 to 9999 are refused before weekList sees them; a missing --year gives an
        // empty value, which fails toInt.
        if (!ok || year < 1 || year > 9999)
            return refuse(QStringLiteral("年份不对：%1").arg(o.value(QStringLiteral("--year"))));
        for (const WeekEntry& w : weekList(year))
            ctx.out << w.text << '\n';
        return 0;
    }

    if (sub == QLatin1String("set") || sub == QLatin1String("show")) {
        const bool set = sub == QLatin1String("set");
        // set and show accept different names: --today only for show, --plan and --facts only for
        // set.
        if (!(set ? allowed({"--kind", "--date", "--plan", "--facts"})
                  : allowed({"--kind", "--date", "--today"})))
            return refuse(refusal);
        const std::optional<LogKind> kind = logKindFromText(o.value(QStringLiteral("--kind")));
        // An unknown or missing --kind is refused along with the four accepted kinds.
        if (!kind)
            return refuse(QStringLiteral("记事类型不对（日记、周记、月记、年记）：%1")
                              .arg(o.value(QStringLiteral("--kind"))));
        const std::optional<QDate> day = dateOf(o.value(QStringLiteral("--date")));
        if (!day)
            return refuse(QStringLiteral("日期不对，应为 yyyy-MM-dd：%1").arg(o.value(QStringLiteral("--date"))));
        if (!set) {
            // Without --today the period title is worked out against the machine's date; --today
            // fixes it so the output can be reproduced.
            QDate today = QDate::currentDate();
            if (o.contains(QStringLiteral("--today"))) {
                const std::optional<QDate> t = dateOf(o.value(QStringLiteral("--today")));
                if (!t)
                    return refuse(QStringLiteral("日期不对，应为 yyyy-MM-dd：%1")
                                      .arg(o.value(QStringLiteral("--today"))));
                today = *t;
            }
            QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadOnly);
            const DiaryNote note = loadNote(db, *kind, *day);
            store::closeDatabase(db);
            // Both section headers are always printed; each text is followed by a newline only
            // when it is non-empty, so an empty section puts the next header directly under its
            // own.
            ctx.out << periodTitle(*kind, *day, today).text << '\n'
                    << "计划, 愿景:\n" << note.plan << (note.plan.isEmpty() ? "" : "\n")
                    << "事实, 总结:\n" << note.facts << (note.facts.isEmpty() ? "" : "\n");
            return 0;
        }
        // The lock is taken before the read-write open and outlives the connection, because
        // closeDatabase runs explicitly before the lock's scope ends.
        store::DataFileLock lock(ctx.dataFile, store::DataFileLock::Holder::Command);
        if (!lock.isHeld()) {
            ctx.err << "tavenor-cli: " << lock.refusal() << '\n';
            return 1;
        }
        QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadWrite);
        // An option left out keeps the stored text; an empty one clears it.
        const DiaryNote before = loadNote(db, *kind, *day);
        const QString plan = o.value(QStringLiteral("--plan"), before.plan);
        const QString facts = o.value(QStringLiteral("--facts"), before.facts);
        // The loaded note is read and then written back through the same connection while the lock
        // is held.
        const SaveResult r = saveNote(db, *kind, *day, plan, facts);
        store::closeDatabase(db);
        // An id of 0 from saveNote is reported as a deletion; otherwise the start moment of the
        // stored log date is printed.
        if (r.id == 0)
            ctx.out << "deleted\n";
        else
            ctx.out << store::Moment::startOf(r.logDate).toString() << '\n';
        return 0;
    }

    if (sub == QLatin1String("export")) {
        if (!allowed({"--from", "--to", "--kinds", "--content", "--out"}))
            return refuse(refusal);
        DiaryExport request;
        const std::optional<QDate> from = dateOf(o.value(QStringLiteral("--from")));
        const std::optional<QDate> to = dateOf(o.value(QStringLiteral("--to")));
        // Both ends must be present and valid dates, or the whole export is refused.
        if (!from || !to)
            return refuse(QStringLiteral("日期范围需要 --from 和 --to（yyyy-MM-dd）"));
        request.from = *from;
        request.to = *to;
        // Kinds are split on commas with empty pieces skipped, and duplicates are dropped while
        // first-seen order is kept; e.g. "日记,,周记,日记" becomes [日记, 周记].
        const QStringList kinds = o.value(QStringLiteral("--kinds")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& k : kinds) {
            const std::optional<LogKind> kind = logKindFromText(k);
            if (!kind)
                return refuse(QStringLiteral("记事类型不对（日记、周记、月记、年记）：%1").arg(k));
            if (!request.kinds.contains(*kind))
                request.kinds.append(*kind);
        }
        const QStringList contents = o.value(QStringLiteral("--content")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // Pieces are compared after trimming, so "计划愿景, 事实总结" with a space is accepted; any other
        // piece refuses.
        for (const QString& c : contents) {
            if (c.trimmed() == QStringLiteral("计划愿景"))
                request.plan = true;
            else if (c.trimmed() == QStringLiteral("事实总结"))
                request.facts = true;
            else
                return refuse(QStringLiteral("导出内容不对（计划愿景、事实总结）：%1").arg(c));
        }
        // A message from checkExport is printed without the usage text, still with status 2.
        if (const auto check = checkExport(request)) {
            ctx.err << *check << '\n';
            return 2;
        }
        const QString out = o.value(QStringLiteral("--out"));
        // --out is only checked once the request itself has passed checkExport.
        if (out.isEmpty())
            return refuse(QStringLiteral("缺少 --out FILE"));
        QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadOnly);
        const ExportResult r = exportNotes(db, request, out);
        store::closeDatabase(db);
        // A failed export prints its message, then the path and the error detail, and exits 1,
        // which keeps it apart from the argument refusals' 2.
        if (!r.ok) {
            ctx.err << r.message << '\n' << "tavenor-cli: " << out << ": " << r.error << '\n';
            return 1;
        }
        ctx.out << r.message << '\n';
        return 0;
    }
    return refuse(QStringLiteral("未知的子命令：%1").arg(sub));
}

} // namespace tavenor::cli

namespace tavenor::cli {

namespace {

// refuse in cmdReminders prints this after every argument refusal; it lists every accepted
// subcommand and option.
const char* const kRemindersUsage =
    "usage: tavenor-cli reminders add --title T --kind 11|12|13|21|22|23 [--date \"YYYY-MM-DD HH:MM\"] [--end …]\n"
    "                 [--every N --unit 分钟|小时|天] [--freq 每天|每周|每月|每年] [--weekday 1-7] [--monthday 1-31]\n"
    "                 [--advance N --advance-unit U] [--no-warn] [--paused] [--program FILE --params P]\n"
    "       tavenor-cli reminders list [--today YYYY-MM-DD]\n"
    "       tavenor-cli reminders state ID 开始|暂停\n"
    "       tavenor-cli reminders delete ID\n"
    "       tavenor-cli reminders due|run --now \"YYYY-MM-DD HH:MM\" [--since \"…\"]";


} // namespace

// state and delete are parsed from positional words; every other subcommand parses --name value
// pairs with --no-warn and --paused as flags.
int cmdReminders(CliContext& ctx) {
    using namespace tavenor::organizer;
    auto refuse = [&](const QString& message) {
        ctx.err << message << '\n' << kRemindersUsage << '\n';
        return 2;
    };
    if (ctx.args.isEmpty())
        return refuse(QStringLiteral("缺少子命令"));
    const QString sub = ctx.args.first();
    const QStringList rest = ctx.args.mid(1);
    const QChar tab(QLatin1Char('\t'));

    // Runs one writing step under the data file's lock on a read-write connection and returns the
    // step's status, or 1 when the lock is refused; the connection is closed before the lock
    // leaves scope.
    auto withLock = [&](auto&& work) {
        store::DataFileLock lock(ctx.dataFile, store::DataFileLock::Holder::Command);
        if (!lock.isHeld()) {
            ctx.err << "tavenor-cli: " << lock.refusal() << '\n';
            return 1;
        }
        QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadWrite);
        const int status = work(db);
        store::closeDatabase(db);
        return status;
    };
    // Zero stands for both unparsable and non-positive text, so "idOf(...) == 0" is the refusal
    // test.
    auto idOf = [](const QString& text) -> qint64 {
        bool ok = false;
        const qint64 id = text.toLongLong(&ok);
        return ok && id > 0 ? id : 0;
    };

    if (sub == QLatin1String("state") || sub == QLatin1String("delete")) {
        const bool state = sub == QLatin1String("state");
        // state needs exactly an ID and a state word; delete needs exactly an ID.
        if (rest.size() != (state ? 2 : 1) || idOf(rest.first()) == 0)
            return refuse(QStringLiteral("需要提醒的 ID") + (state ? QStringLiteral(" 和 开始|暂停") : QString()));
        int newState = 0;
        if (state) {
            // The word must equal stateText(0) or stateText(1), and the index it matches becomes
            // the stored state.
            if (rest[1] != stateText(0) && rest[1] != stateText(1))
                return refuse(QStringLiteral("状态不对（开始、暂停）：%1").arg(rest[1]));
            newState = rest[1] == stateText(0) ? 0 : 1;
        }
        const qint64 id = idOf(rest.first());
        return withLock([&](const QSqlDatabase& db) {
            // Both calls report whether the id existed; a missing reminder prints the message with
            // the id and exits 1.
            const bool found = state ? setReminderState(db, id, newState) : deleteReminder(db, id);
            if (!found) {
                ctx.err << "tavenor-cli: " << kMsgReminderGone << ' ' << id << '\n';
                return 1;
            }
            return 0;
        });
    }

    QHash<QString, QString> o;
    QString refusal;
    if (!readOptions(rest, o, refusal, {QStringLiteral("--no-warn"), QStringLiteral("--paused")}))
        return refuse(refusal);
    auto allowed = [&](std::initializer_list<const char*> names) { return onlyOptions(o, names, refusal); };
    // Returns fallback when the option is absent; when it is present but unparsable, ok becomes
    // false and a default Moment is returned, which callers refuse rather than use.
    auto momentOption = [&](const char* name, Moment fallback, bool& ok) {
        ok = true;
        if (!o.contains(QLatin1String(name)))
            return fallback;
        const std::optional<Moment> m = Moment::parse(o.value(QLatin1String(name)));
        ok = m.has_value();
        return m.value_or(Moment());
    };

    if (sub == QLatin1String("list")) {
        if (!allowed({"--today"}))
            return refuse(refusal);
        std::optional<QDate> today;
        // The assignment inside the condition both parses --today and tests it, so a malformed
        // value refuses before the database is opened.
        if (o.contains(QStringLiteral("--today")) && !(today = dateOf(o.value(QStringLiteral("--today")))))
            return refuse(kMsgCliBadDay.arg(o.value(QStringLiteral("--today"))));
        QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadOnly);
        // With --today only that day's reminders are selected; without it, all of them.
        const store::GridStatement s = today ? todayRemindersStatement(db, *today) : allRemindersStatement();
        ctx.out << "ID\t日期\t时间\t标题\t状态\n";
        QSqlQuery q = store::exec(db, s.selectAllSql(), s.binds);
        while (q.next()) {
            const Moment when = Moment::fromStored(q.value(QStringLiteral("WarnDate")));
            // The time column is left empty for a null stored moment, not printed as a time.
            ctx.out << q.value(QStringLiteral("ID")).toLongLong() << tab << when.dateText() << tab
                    << (when.isNull() ? QString() : when.time().toString(QStringLiteral("HH:mm"))) << tab
                    << q.value(QStringLiteral("WarnTitle")).toString() << tab
                    << stateText(q.value(QStringLiteral("State")).toInt()) << '\n';
        }
        q.finish();
        store::closeDatabase(db);
        return 0;
    }

    if (sub == QLatin1String("due") || sub == QLatin1String("run")) {
        if (!allowed({"--now", "--since"}))
            return refuse(refusal);
        // --now is required, since the fallback passed for it below is only a null Moment.
        if (!o.contains(QStringLiteral("--now")))
            return refuse(QStringLiteral("缺少 --now"));
        bool ok = false;
        const Moment now = momentOption("--now", Moment(), ok);
        if (!ok)
            return refuse(kMsgCliBadMoment.arg(o.value(QStringLiteral("--now"))));
        // --since defaults to the start of the --now day; e.g. a --now at 14:00 covers 00:00 to
        // 14:00 of that day.
        const Moment since = momentOption("--since", now.startOfDay(), ok);
        if (!ok)
            return refuse(kMsgCliBadMoment.arg(o.value(QStringLiteral("--since"))));
        if (now < since)
            return refuse(QStringLiteral("--now 不能早于 --since"));
        // due only lists the actions from a read-only connection, with no lock and no run
        // recorded.
        if (sub == QLatin1String("due")) {
            QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadOnly);
            const QList<Action> actions = dueActions(db, since, now);
            store::closeDatabase(db);
            ctx.out << "时间\t类型\tID\t执行时间\t标题\n";
            for (const Action& a : actions)
                ctx.out << a.at.toString() << tab << (a.task ? "任务" : "提醒") << tab << a.id << tab
                        << a.due.toString() << tab << a.title << '\n';
            return 0;
        }
        // run works out the same actions again under the lock, starts each task's program, and
        // records the run.
        return withLock([&](const QSqlDatabase& db) {
            const QList<Action> actions = dueActions(db, since, now);
            QStringList lines = tipLines(actions);
            // Each reminder's program starts once; every occurrence it stands for is recorded.
            QHash<qint64, Moment> ran;
            // The latest due moment per id is kept; e.g. dues at 09:00 and 10:00 for one reminder
            // record 10:00.
            for (const Action& a : actions)
                if (a.task)
                    ran.insert(a.id, std::max(ran.value(a.id), a.due));
            // Ids are sorted so programs start in ascending id order, whatever the hash order.
            QList<qint64> ids = ran.keys();
            std::sort(ids.begin(), ids.end());
            for (qint64 id : ids) {
                const std::optional<Reminder> r = loadReminder(db, id);
                // An id that no longer loads is skipped, with no line printed and no run recorded.
                if (!r)
                    continue;
                // A failed start adds a line to the output, but recordTaskRun still runs for that
                // id.
                if (!startTask(taskLaunch(*r)))
                    lines << taskFailedLine(r->taskName);
                recordTaskRun(db, id, ran.value(id));
            }
            // Tip lines and failure lines are printed only after every task has been handled.
            for (const QString& line : lines)
                ctx.out << line << '\n';
            return 0;
        });
    }

    if (sub == QLatin1String("add")) {
        if (!allowed({"--title", "--kind", "--date", "--end", "--every", "--unit", "--freq", "--weekday", "--monthday",
                      "--advance", "--advance-unit", "--no-warn", "--paused", "--program", "--params"}))
            return refuse(refusal);
        // Begins from newReminder's defaults for the current moment; each option given overrides
        // one field.
        Reminder r = newReminder(Moment::now());
        r.title = o.value(QStringLiteral("--title"));
        // Leaves into unchanged when the option is absent; a non-integer sets refusal and returns
        // false.
        auto number = [&](const char* name, int& into) {
            if (!o.contains(QLatin1String(name)))
                return true;
            bool ok = false;
            const int v = o.value(QLatin1String(name)).trimmed().toInt(&ok);
            if (ok)
                into = v;
            else
                refusal = QStringLiteral("%1 需要一个整数：%2").arg(QLatin1String(name), o.value(QLatin1String(name)));
            return ok;
        };
        // --kind is the one required number option; the others keep their defaults.
        if (!o.contains(QStringLiteral("--kind")))
            return refuse(QStringLiteral("缺少 --kind"));
        // Short-circuiting stops at the first bad number, so refusal names only that option.
        if (!number("--kind", r.warnType) || !number("--every", r.interTime) || !number("--weekday", r.freqWeekTime) ||
            !number("--monthday", r.freqMonthTime) || !number("--advance", r.preTime))
            return refuse(refusal);
        bool ok = false;
        r.warnDate = momentOption("--date", r.warnDate, ok);
        if (!ok)
            return refuse(kMsgCliBadMoment.arg(o.value(QStringLiteral("--date"))));
        // --end defaults to 23:59 on the day of warnDate, whether that came from --date or the
        // default, so this must follow the --date step.
        r.warnEndDate = momentOption("--end", Moment::of(r.warnDate.date(), QTime(23, 59)), ok);
        if (!ok)
            return refuse(kMsgCliBadMoment.arg(o.value(QStringLiteral("--end"))));
        // --unit and --advance-unit share one parser; a bad value refuses and lists the three
        // units.
        for (const auto& [name, into] : {std::pair<const char*, int*>{"--unit", &r.interUnit},
                                         std::pair<const char*, int*>{"--advance-unit", &r.preUnit}}) {
            if (!o.contains(QLatin1String(name)))
                continue;
            const std::optional<int> unit = timeUnitFromText(o.value(QLatin1String(name)));
            if (!unit)
                return refuse(QStringLiteral("时间单位不对（分钟、小时、天）：%1").arg(o.value(QLatin1String(name))));
            *into = *unit;
        }
        if (o.contains(QStringLiteral("--freq"))) {
            const std::optional<int> freq = frequencyFromText(o.value(QStringLiteral("--freq")));
            if (!freq)
                return refuse(QStringLiteral("定期方式不对（每天、每周、每月、每年）：%1").arg(o.value(QStringLiteral("--freq"))));
            r.freqType = *freq;
        }
        r.isWarn = !o.contains(QStringLiteral("--no-warn"));
        r.state = o.contains(QStringLiteral("--paused")) ? 1 : 0;
        r.taskName = o.value(QStringLiteral("--program"));
        r.taskPara = o.value(QStringLiteral("--params"));
        // Range and consistency checks belong to checkReminder; its message exits 2 without the
        // usage text.
        if (const std::optional<QString> check = checkReminder(r)) {
            ctx.err << *check << '\n';
            return 2;
        }
        return withLock([&](const QSqlDatabase& db) {
            // saveReminder can still refuse under the lock (status 2); on success the new id is
            // printed.
            const ReminderSave saved = saveReminder(db, r);
            if (saved.refusal) {
                ctx.err << *saved.refusal << '\n';
                return 2;
            }
            ctx.out << saved.id << '\n';
            return 0;
        });
    }
    return refuse(QStringLiteral("未知的子命令：%1").arg(sub));
}

int cmdSearch(CliContext& ctx) {
    if (ctx.args.size() != 1) {
        ctx.err << "usage: tavenor-cli search TEXT\n";
        return 2;
    }
    // A blank query is refused before the database is opened.
    if (ctx.args.first().trimmed().isEmpty()) {
        ctx.err << organizer::kMsgEmptySearch << '\n';
        return 2;
    }
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadOnly);
    const QList<organizer::SearchHit> hits = organizer::searchData(db, ctx.args.first());
    store::closeDatabase(db);
    ctx.out << "结果\tID\tType\n";
    for (const organizer::SearchHit& h : hits)
        ctx.out << h.result << '\t' << h.id << '\t' << h.type << '\n';
    return 0;
}

} // namespace tavenor::cli
