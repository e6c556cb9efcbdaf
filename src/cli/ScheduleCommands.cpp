/*
 * Two schedule commands. One opens the data file read-only and prints each row of listSchedules
 * under a header, tab-separated. The other checks its optional date, opens the file read-write,
 * runs runDueSchedules up to that moment and prints the two counts of the result.
 */
#include "ScheduleCommands.h"

#include "ledger/Schedules.h"
#include "store/Database.h"

namespace tavenor::cli {

using namespace tavenor::ledger;

int cmdSchedules(CliContext& ctx) {
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadOnly);
    ctx.out << "ID\t类型\t收支项目\t账户\t金额\t方式\t参数\t上次执行\n";
    for (const ScheduleRow& s : listSchedules(db))
        ctx.out << s.id << '\t' << s.typeText() << '\t' << s.finaItemName << '\t' << s.finaName
                << '\t' << s.occurBal.toString(2) << '\t' << s.ruleText() << '\t' << s.paramText()
                << '\t' << s.lastDate.toString() << '\n';
    store::closeDatabase(db);
    return 0;
}

int cmdRunSchedules(CliContext& ctx) {
    store::Moment now = store::Moment::now();
    if (ctx.args.size() == 2 && ctx.args[0] == QLatin1String("--today")) {
        const QDate today = QDate::fromString(ctx.args[1], QStringLiteral("yyyy-MM-dd"));
        if (!today.isValid()) {
            ctx.err << "日期格式不对：" << ctx.args[1] << '\n';
            return 2;
        }
        // Only the date is replaced, so the run uses the given day at the current time of day.
        now = store::Moment::of(today, now.time());
    } else if (!ctx.args.isEmpty()) {
        ctx.err << "usage: tavenor-cli run-schedules [--today YYYY-MM-DD]\n";
        return 2;
    }
    // The file is opened only after the arguments pass, so a bad date or an extra option never
    // opens the data file.
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadWrite);
    const ScheduleRunResult r = runDueSchedules(db, now);
    store::closeDatabase(db);
    ctx.out << "schedules\t" << r.schedules << '\n' << "postings\t" << r.postings << '\n';
    return 0;
}

} // namespace tavenor::cli
