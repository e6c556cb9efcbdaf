/*
 * Securities commands that check their arguments, open the data file, act and print. A trade
 * starts from a fresh draft of the verb's kind or from the saved batch, takes the options through
 * applyOptions, and is posted with postTrade against freshly loaded pick lists; its key is then
 * printed. Holdings prints one tab-separated row per holding and then a totals line. The
 * calculator fills a StockCalcInput from option pairs and prints each result beside its title.
 * Every refusal writes to the error stream and returns kRefused.
 */
#include "SecuritiesCommands.h"

#include "CliCells.h"
#include "invest/Securities.h"
#include "invest/StockCalc.h"
#include "ledger/Currencies.h"
#include "ledger/LedgerText.h"
#include "store/AmountInput.h"
#include "store/Database.h"
#include "store/PickLists.h"

namespace tavenor::cli {

using namespace tavenor::invest;

namespace {

// The exit status of every refusal in these commands: usage errors, bad values and refused
// postings alike.
constexpr int kRefused = 2;

const char* const kUsage =
    "usage: tavenor-cli trade buy|sell --account FINAID [--kind 股票] [--date D] [--memo T] "
    "--line CODE:QTY:PRICE[:FEE[:NAME]]...\n"
    "       tavenor-cli trade edit --batch N [--account FINAID] [--date D] [--memo T] [--line ...]...";

// Applies the options to the draft (the batch number is read before); the problem when they do
// not apply. Lines given replace the trade's lines; a line without a name takes the one the
// window would propose.
QString applyOptions(const QSqlDatabase& db, const QStringList& args, TradeDraft& d, bool isNew) {
    // linesGiven makes the first --line drop the lines of a loaded trade, so the lines given
    // replace them while later --line options add to the new list. unnamed keeps the positions of
    // lines typed without a name.
    bool linesGiven = false;
    QList<qsizetype> unnamed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& option = args[i];
        // Every option takes exactly one value; the ++i below consumes it, so the loop walks the
        // arguments in pairs.
        if (i + 1 >= args.size())
            return QStringLiteral("%1 needs a value").arg(option);
        const QString value = args[++i];
        if (option == QLatin1String("--account")) {
            const std::optional<int> id = positive(value);
            if (!id)
                return QStringLiteral("not an account number: %1").arg(value);
            d.finaId = *id;
        } else if (option == QLatin1String("--kind") && isNew) {
            d.stockKind = value;
        } else if (option == QLatin1String("--date")) {
            const std::optional<store::Moment> moment = store::Moment::parse(value);
            if (!moment)
                return kMsgCliBadMoment.arg(value);
            d.busiDate = *moment;
        } else if (option == QLatin1String("--memo")) {
            d.memo = value;
        } else if (option == QLatin1String("--batch") && !isNew) {
            // The batch number was already read by cmdTrade, so here its value is only skipped.
            continue;
        } else if (option == QLatin1String("--line")) {
            if (!linesGiven)
                d.lines.clear();
            linesGiven = true;
            const QStringList parts = value.split(QLatin1Char(':'));
            // Example: "600000:100:10.5" has three parts, and the fee and name keep the TradeLine
            // defaults. "600000:100:10.5::X" skips the empty fee and takes X as the name.
            if (parts.size() < 3 || parts.size() > 5)
                return QStringLiteral("a line is CODE:QTY:PRICE[:FEE[:NAME]]: %1").arg(value);
            TradeLine line;
            line.code = parts[0].trimmed();
            if (const QString p = readAmount(parts[1], tradeQuantityRules(), line.quantity); !p.isEmpty())
                return p;
            if (const QString p = readAmount(parts[2], tradePriceRules(), line.price); !p.isEmpty())
                return p;
            if (parts.size() > 3 && !parts[3].trimmed().isEmpty())
                if (const QString p = readAmount(parts[3], tradeFeeRules(), line.fee); !p.isEmpty())
                    return p;
            if (parts.size() > 4)
                line.name = parts[4];
            else
                unnamed << d.lines.size();
            d.lines << line;
        } else {
            return QStringLiteral("unknown option %1").arg(option);
        }
    }
    // Runs after every option is applied, so each proposed name uses the final kind and the final
    // code of its line.
    for (qsizetype i : unnamed)
        d.lines[i].name = proposedLine(db, d.stockKind, d.lines[i].code).name;
    return {};
}

} // namespace

int cmdTrade(CliContext& ctx) {
    // value(0) gives an empty string when there are no arguments, which matches no verb and leads
    // to the usage text.
    const QString verb = ctx.args.value(0);
    const bool isNew = verb == QLatin1String("buy") || verb == QLatin1String("sell");
    if (!isNew && verb != QLatin1String("edit"))
        return ctx.err << kUsage << '\n', kRefused;
    const QStringList options = ctx.args.mid(1);
    std::optional<int> batchNo;
    if (!isNew) {
        // The first --batch is used. A missing or non-positive value gives nullopt and the usage
        // text, before the database is opened.
        const qsizetype at = options.indexOf(QStringLiteral("--batch"));
        batchNo = at >= 0 ? positive(options.value(at + 1)) : std::nullopt;
        if (!batchNo)
            return ctx.err << kUsage << '\n', kRefused;
    }
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadWrite);
    // The work runs in a lambda so that every return path, success or refusal, comes back here and
    // reaches closeDatabase below.
    const int status = [&] {
        TradeDraft d;
        if (isNew) {
            d = newTradeDraft(verb == QLatin1String("sell") ? TradeKind::Sell : TradeKind::Buy);
        } else {
            const std::optional<TradeDraft> saved = loadTrade(db, *batchNo);
            if (!saved)
                return ctx.err << ledger::kMsgBatchGone << '\n', kRefused;
            d = *saved;
        }
        if (const QString p = applyOptions(db, options, d, isNew); !p.isEmpty())
            return ctx.err << "tavenor-cli: " << p << '\n', kRefused;
        // Pick lists are loaded from the same open database just before posting and are handed to
        // postTrade.
        store::PickLists lists;
        lists.load(db);
        const PostingOutcome r = postTrade(db, d, lists, PickListWrite::WithPosting);
        if (!r.ok())
            return ctx.err << r.refusal << '\n', kRefused;
        ctx.out << r.key << '\n';
        return 0;
    }();
    store::closeDatabase(db);
    return status;
}

int cmdHoldings(CliContext& ctx) {
    QString kind;
    // Only no arguments or exactly "--kind K" are accepted; an empty kind is passed to allHoldings
    // when none is given.
    if (ctx.args.size() == 2 && ctx.args[0] == QLatin1String("--kind"))
        kind = ctx.args[1];
    else if (!ctx.args.isEmpty())
        return ctx.err << "usage: tavenor-cli holdings [--kind K]\n", kRefused;
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadOnly);
    ledger::CurrencyCache currencies;
    currencies.load(db);
    ctx.out << QStringLiteral("代码\t名称\t类型\t数量\t成本价\t金额\t收益\t交易日期") << '\n';
    for (const Holding& h : allHoldings(db, kind))
        ctx.out << QStringList{h.stockNo, h.stockName, h.stockType, ledger::plainAmount(h.curNum),
                               store::editableAmount(h.cost), currencies.withName(h.amount(), h.curType),
                               store::editableAmount(h.gain), h.stockDate.isNull() ? QString() : h.stockDate.toString()}
                       .join(QLatin1Char('\t'))
                << '\n';
    // The totals are read separately with the same kind filter as the rows.
    ctx.out << holdingTotalsText(holdingTotals(db, kind)) << '\n';
    store::closeDatabase(db);
    return 0;
}

int cmdStockCalc(CliContext& ctx) {
    static const char* usage =
        "usage: tavenor-cli stock-calc --buy PB --lots N --sell PS [--type 上海A股|深圳A股|权证A股] [--stamp ‰]\n"
        "       [--commission ‰] [--commission-min 元] [--transfer ‰] [--transfer-min 元] [--stop-loss %] [--take-profit %]";
    StockCalcInput in;
    // Every numeric option is read with the price rules, relabelled so that messages name the
    // value "数值".
    store::AmountRules number = store::priceRules();
    number.label = QStringLiteral("数值");
    // Maps each numeric option to the input field it fills; an option given twice keeps its last
    // value.
    const std::pair<const char*, Money*> fields[] = {
        {"--buy", &in.buy},           {"--lots", &in.lots},
        {"--sell", &in.sell},         {"--stamp", &in.stamp},
        {"--commission", &in.commission}, {"--commission-min", &in.commissionMin},
        {"--transfer", &in.transfer}, {"--transfer-min", &in.transferMin},
        {"--stop-loss", &in.stopLoss}, {"--take-profit", &in.takeProfit}};
    for (qsizetype i = 0; i < ctx.args.size(); i += 2) {
        const QString option = ctx.args[i];
        if (i + 1 >= ctx.args.size())
            return ctx.err << usage << '\n', kRefused;
        const QString value = ctx.args[i + 1];
        if (option == QLatin1String("--type")) {
            qsizetype at = -1;
            // Compares trimmed texts, and the last match wins. The list index is cast to
            // StockCalcType, so the enum must follow the order of stockCalcTypes().
            for (qsizetype t = 0; t < stockCalcTypes().size(); ++t)
                if (stockCalcTypes()[t].trimmed() == value.trimmed())
                    at = t;
            if (at < 0)
                return ctx.err << usage << '\n', kRefused;
            in.type = StockCalcType(at);
            continue;
        }
        Money* into = nullptr;
        for (const auto& [name, field] : fields)
            if (option == QLatin1String(name))
                into = field;
        // An option that is neither --type nor in the table gets the usage text; nothing is
        // printed before that.
        if (!into)
            return ctx.err << usage << '\n', kRefused;
        if (const QString p = readAmount(value, number, *into); !p.isEmpty())
            return ctx.err << "tavenor-cli: " << p << '\n', kRefused;
    }
    const StockCalcResult r = computeStockCalc(in);
    // Titles are taken by index, so stockCalcTitles() needs at least as many entries as the result
    // has values.
    for (qsizetype i = 0; i < r.values.size(); ++i)
        ctx.out << stockCalcTitles()[i] << '\t' << r.values[i] << '\n';
    return 0;
}

} // namespace tavenor::cli
