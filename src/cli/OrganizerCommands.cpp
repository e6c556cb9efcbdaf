#include "OrganizerCommands.h"

#include "organizer/DateCn.h"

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
