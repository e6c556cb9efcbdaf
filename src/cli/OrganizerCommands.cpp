#include "OrganizerCommands.h"

#include "organizer/DateCn.h"
#include "organizer/Diary.h"
#include "store/DataFileLock.h"
#include "store/Database.h"
#include "store/Moment.h"

#include <QHash>
#include <optional>

namespace tavenor::cli {

int cmdLunar(CliContext& ctx) {
    using namespace tavenor::organizer;
    return eachInputLine(ctx, [&](const QString& input, QTextStream& out) {
        const QString trimmed = input.trimmed();
        const QDate date = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
        if (!date.isValid() || trimmed.size() != 10) {
            ctx.err << "tavenor-cli: " << kMsgCliBadDay.arg(input) << '\n';
            return false;
        }
        const LunarDay d = lunarDay(date);
        const QChar tab(QLatin1Char('\t'));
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

const char* const kDiaryUsage =
    "usage: tavenor-cli diary set --kind 日记|周记|月记|年记 --date YYYY-MM-DD [--plan T] [--facts T]\n"
    "       tavenor-cli diary show --kind K --date YYYY-MM-DD [--today YYYY-MM-DD]\n"
    "       tavenor-cli diary search TEXT\n"
    "       tavenor-cli diary export --from YYYY-MM-DD --to YYYY-MM-DD --kinds 日记,周记,月记,年记\n"
    "                                --content 计划愿景,事实总结 --out FILE\n"
    "       tavenor-cli diary weeks --year YYYY";

// "--name value" pairs; a name given twice keeps the last value. False on a stray word.
bool readOptions(const QStringList& args, QHash<QString, QString>& options, QString& refusal) {
    for (int i = 0; i < args.size(); ++i) {
        if (!args[i].startsWith(QLatin1String("--"))) {
            refusal = QStringLiteral("多余的参数：%1").arg(args[i]);
            return false;
        }
        if (i + 1 >= args.size()) {
            refusal = QStringLiteral("缺少参数值：%1").arg(args[i]);
            return false;
        }
        options.insert(args[i], args[i + 1]);
        ++i;
    }
    return true;
}

std::optional<QDate> dateOf(const QString& text) {
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid() || text.trimmed().size() != 10)
        return std::nullopt;
    return d;
}

} // namespace

int cmdDiary(CliContext& ctx) {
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
    auto allowed = [&](std::initializer_list<const char*> names) {
        for (auto it = o.cbegin(); it != o.cend(); ++it) {
            bool known = false;
            for (const char* n : names)
                known = known || it.key() == QLatin1String(n);
            if (!known) {
                refusal = QStringLiteral("未知的选项：%1").arg(it.key());
                return false;
            }
        }
        return true;
    };

    if (sub == QLatin1String("weeks")) {
        if (!allowed({"--year"}))
            return refuse(refusal);
        bool ok = false;
        const int year = o.value(QStringLiteral("--year")).toInt(&ok);
        if (!ok || year < 1 || year > 9999)
            return refuse(QStringLiteral("年份不对：%1").arg(o.value(QStringLiteral("--year"))));
        for (const WeekEntry& w : weekList(year))
            ctx.out << w.text << '\n';
        return 0;
    }

    if (sub == QLatin1String("set") || sub == QLatin1String("show")) {
        const bool set = sub == QLatin1String("set");
        if (!(set ? allowed({"--kind", "--date", "--plan", "--facts"})
                  : allowed({"--kind", "--date", "--today"})))
            return refuse(refusal);
        const std::optional<LogKind> kind = logKindFromText(o.value(QStringLiteral("--kind")));
        if (!kind)
            return refuse(QStringLiteral("记事类型不对（日记、周记、月记、年记）：%1")
                              .arg(o.value(QStringLiteral("--kind"))));
        const std::optional<QDate> day = dateOf(o.value(QStringLiteral("--date")));
        if (!day)
            return refuse(QStringLiteral("日期不对，应为 yyyy-MM-dd：%1").arg(o.value(QStringLiteral("--date"))));
        if (!set) {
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
            ctx.out << periodTitle(*kind, *day, today).text << '\n'
                    << "计划, 愿景:\n" << note.plan << (note.plan.isEmpty() ? "" : "\n")
                    << "事实, 总结:\n" << note.facts << (note.facts.isEmpty() ? "" : "\n");
            return 0;
        }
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
        const SaveResult r = saveNote(db, *kind, *day, plan, facts);
        store::closeDatabase(db);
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
        if (!from || !to)
            return refuse(QStringLiteral("日期范围需要 --from 和 --to（yyyy-MM-dd）"));
        request.from = *from;
        request.to = *to;
        const QStringList kinds = o.value(QStringLiteral("--kinds")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& k : kinds) {
            const std::optional<LogKind> kind = logKindFromText(k);
            if (!kind)
                return refuse(QStringLiteral("记事类型不对（日记、周记、月记、年记）：%1").arg(k));
            if (!request.kinds.contains(*kind))
                request.kinds.append(*kind);
        }
        const QStringList contents = o.value(QStringLiteral("--content")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString& c : contents) {
            if (c.trimmed() == QStringLiteral("计划愿景"))
                request.plan = true;
            else if (c.trimmed() == QStringLiteral("事实总结"))
                request.facts = true;
            else
                return refuse(QStringLiteral("导出内容不对（计划愿景、事实总结）：%1").arg(c));
        }
        if (const auto check = checkExport(request)) {
            ctx.err << *check << '\n';
            return 2;
        }
        const QString out = o.value(QStringLiteral("--out"));
        if (out.isEmpty())
            return refuse(QStringLiteral("缺少 --out FILE"));
        QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadOnly);
        const ExportResult r = exportNotes(db, request, out);
        store::closeDatabase(db);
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
