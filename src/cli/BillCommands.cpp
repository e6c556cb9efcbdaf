/*
 * Runs the purchase and sale bill commands on top of the trade layer. For buy or sale, cmdBill
 * starts a new draft of that kind; for edit, it starts from the saved bill's draft. It then lays
 * the command-line options over the draft with applyOptions. Then it either plans the bill for a
 * dry run or posts it with postBill. show prints a saved bill, and cmdBillPrint writes the print
 * layout of a bill to a text file. Each command opens the database itself and closes it before
 * returning. Every refusal prints one message on err and returns kRefused.
 */
#include "BillCommands.h"

#include "CliCells.h"
#include "ledger/Accounts.h"
#include "store/AmountInput.h"
#include "store/Database.h"
#include "store/PickLists.h"
#include "trade/GoodsBills.h"

#include <QSaveFile>

namespace tavenor::cli {

using namespace tavenor::trade;

namespace {

// This is the exit status for every refusal in this file. A DbError escapes to runCli, which
// returns 1 instead.
constexpr int kRefused = 2;

const char* const kUsage =
    "usage: tavenor-cli bill buy|sale --counterpart ID --settle ID --line GOODSID:QTY[:PRICE[:DISCOUNT]]... "
    "[--paid A] [--date D] [--memo T] [--dry-run]\n"
    "       tavenor-cli bill edit N [--line ...]... [--paid A] [--date D] [--counterpart ID] [--settle ID] [--memo T]\n"
    "       tavenor-cli bill show N";

// Applies the options after the command's words to the draft; the problem when they do not.
QString applyOptions(const QSqlDatabase& db, const QStringList& args, BillDraft& d, bool& dryRun) {
    // Only the first --line clears the draft's lines; later --line options append. An edit with no
    // --line keeps the saved lines, and one with two --line options ends with exactly those two.
    bool linesGiven = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& option = args[i];
        // --dry-run is the only option without a value, so it is tested before a value is consumed
        // and may stand anywhere among the options.
        if (option == QLatin1String("--dry-run")) {
            dryRun = true;
            continue;
        }
        // Every other option takes the next word. An option in last place, such as a trailing
        // "--memo", is refused here rather than read past the end.
        if (i + 1 >= args.size())
            return QStringLiteral("%1 needs a value").arg(option);
        // The pre-increment skips the value, so the loop resumes at the next option. A value that
        // itself begins with "--" is still taken as the value.
        const QString value = args[++i];
        if (option == QLatin1String("--counterpart") || option == QLatin1String("--settle")) {
            const std::optional<int> id = positive(value);
            if (!id)
                return QStringLiteral("not an account number: %1").arg(value);
            (option == QLatin1String("--settle") ? d.settleId : d.counterpartId) = *id;
        } else if (option == QLatin1String("--date")) {
            const std::optional<store::Moment> moment = store::Moment::parse(value);
            if (!moment)
                return kMsgCliBadMoment.arg(value);
            d.busiDate = *moment;
        } else if (option == QLatin1String("--memo")) {
            d.memo = value;
        } else if (option == QLatin1String("--paid")) {
            // The paid amount is checked by the rules of the draft's kind, which is already set
            // because the draft is built before the options are applied.
            if (const QString p = readAmount(value, billPaymentRules(d.kind), d.paidNow); !p.isEmpty())
                return p;
        } else if (option == QLatin1String("--line")) {
            if (!linesGiven)
                d.lines.clear(); // the lines given replace the bill's
            linesGiven = true;
            // For example, "12:3:4.5" splits into three parts: goods 12, quantity 3 and price 4.5,
            // with the discount left as BillLine's own. A bare "12" has fewer than two parts and
            // is refused, and so is a line of five parts.
            const QStringList parts = value.split(QLatin1Char(':'));
            const std::optional<int> goodsId = parts.isEmpty() ? std::nullopt : positive(parts[0]);
            if (parts.size() < 2 || parts.size() > 4 || !goodsId)
                return QStringLiteral("a line is GOODSID:QTY[:PRICE[:DISCOUNT]]: %1").arg(value);
            BillLine line;
            line.goodsId = *goodsId;
            if (const QString p = readAmount(parts[1], billQuantityRules(), line.quantity); !p.isEmpty())
                return p;
            // The proposed price for the kind is filled in first, so a line without a third part
            // still has a price. An explicit PRICE then overwrites it.
            line.price = proposedPrice(db, d.kind, line.goodsId);
            if (parts.size() > 2)
                if (const QString p = readAmount(parts[2], billPriceRules(), line.price); !p.isEmpty())
                    return p;
            // A discount is read only from a fourth part; otherwise the line keeps its default
            // discount.
            if (parts.size() > 3)
                if (const QString p = readAmount(parts[3], billDiscountRules(), line.discount); !p.isEmpty())
                    return p;
            d.lines << line;
        } else {
            return QStringLiteral("unknown option %1").arg(option);
        }
    }
    // An empty string means every option was applied; callers test isEmpty().
    return {};
}

// Any type other than kSaleType is shown as 采购.
QString kindText(int type) { return type == kSaleType ? QStringLiteral("销售") : QStringLiteral("采购"); }

// An account that cannot be found still prints its number with an empty name, as in "(7)".
QString accountText(const QSqlDatabase& db, int finaId) {
    const std::optional<ledger::AccountRow> a = ledger::findAccount(db, finaId);
    return QStringLiteral("%1(%2)").arg(a ? a->name : QString()).arg(finaId);
}

// Prints one header line for the saved bill, then one tab-separated line per bill line. A missing
// bill is refused with kMsgBillGone.
int show(CliContext& ctx, const QSqlDatabase& db, int bill) {
    const std::optional<SavedBill> b = loadBill(db, bill);
    if (!b) {
        ctx.err << kMsgBillGone << '\n';
        return kRefused;
    }
    // The 待收付 field is goodsBal minus occurBal: a bill of 100 with 60 paid shows 40.
    ctx.out << QStringList{QString::number(bill), kindText(typeOfKind(b->draft.kind)), b->draft.busiDate.toString(),
                           QStringLiteral("对方单位:") + accountText(db, b->draft.counterpartId),
                           QStringLiteral("结算账户:") + accountText(db, b->draft.settleId),
                           QStringLiteral("金额:") + store::editableAmount(b->goodsBal),
                           QStringLiteral("实收付:") + store::editableAmount(b->occurBal),
                           QStringLiteral("待收付:") + store::editableAmount(b->goodsBal - b->occurBal),
                           b->batchName, b->draft.memo}
                   .join(QLatin1Char('\t'))
            << '\n';
    ctx.out << QStringLiteral("序号\tGoodsID\t编号\t品名\t数量\t价格\t折扣%\t金额") << '\n';
    // Quantity and discount are printed through double with numberText, while price and amount go
    // through editableAmount.
    for (const BillLineView& l : billLines(db, bill))
        ctx.out << QStringList{QString::number(l.recNo), QString::number(l.goodsId), l.goodsNo, l.goodsName,
                               numberText(l.quantity.toDouble()), store::editableAmount(l.price),
                               numberText(l.discount.toDouble()), store::editableAmount(l.amount)}
                       .join(QLatin1Char('\t'))
                << '\n';
    return 0;
}

} // namespace

int cmdBillPrint(CliContext& ctx) {
    // The bill number is parsed only when there are exactly three words with --out in the middle.
    // Otherwise bill stays nullopt, so the check below never reaches ctx.args[2] on a shorter
    // list.
    const std::optional<int> bill = ctx.args.size() == 3 && ctx.args[1] == QLatin1String("--out")
                                        ? positive(ctx.args[0])
                                        : std::nullopt;
    if (!bill || !ctx.args[2].endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        return ctx.err << "usage: tavenor-cli bill-print N --out FILE.txt\n", kRefused;
    // The database is opened read-only and closed as soon as the document is built; everything
    // after works on doc alone.
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadOnly);
    const std::optional<store::PrintDocument> doc = billPrintDocument(db, *bill);
    store::closeDatabase(db);
    if (!doc)
        return ctx.err << kMsgBillGone << '\n', kRefused;
    // The text is, in order: title, the subtitle lines, the tab-joined column titles, then one
    // tab-joined line per row.
    QStringList lines{doc->title};
    lines += doc->subtitle;
    QStringList titles;
    for (const store::PrintColumn& c : doc->columns)
        titles << c.title;
    lines << titles.join(QLatin1Char('\t'));
    for (const QStringList& row : doc->rows)
        lines << row.join(QLatin1Char('\t'));
    // Written beside the target and renamed, so a failure leaves no half file over an older one.
    QSaveFile file(ctx.args[2]);
    // Failing to open, write or commit is refused with kRefused. Until commit succeeds the target
    // file is not replaced.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QByteArray("\xEF\xBB\xBF") + lines.join(QLatin1Char('\n')).toUtf8() + '\n') < 0 ||
        !file.commit())
        return ctx.err << QStringLiteral("不能写入文件：%1").arg(ctx.args[2]) << '\n', kRefused;
    return 0;
}

int cmdBill(CliContext& ctx) {
    // value(0) yields an empty string when no arguments were given, so a bare "bill" falls to the
    // usage text.
    const QString verb = ctx.args.value(0);
    const bool isNew = verb == QLatin1String("buy") || verb == QLatin1String("sale");
    if (!isNew && verb != QLatin1String("edit") && verb != QLatin1String("show"))
        return ctx.err << kUsage << '\n', kRefused;
    std::optional<int> bill;
    // edit and show need a positive bill number as the second word; show accepts nothing after it.
    if (!isNew) {
        bill = positive(ctx.args.value(1));
        if (!bill || (verb == QLatin1String("show") && ctx.args.size() != 2))
            return ctx.err << kUsage << '\n', kRefused;
    }
    // The database is opened for writing even for show, since one connection serves every verb.
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadWrite);
    // The verbs run inside a lambda so that each return path, refusal or success, reaches the
    // single closeDatabase below.
    const int status = [&] {
        if (verb == QLatin1String("show"))
            return show(ctx, db, *bill);
        BillDraft d;
        if (isNew) {
            d = newBillDraft(verb == QLatin1String("sale") ? BillKind::Sale : BillKind::Purchase);
        } else {
            const std::optional<SavedBill> saved = loadBill(db, *bill);
            if (!saved)
                return ctx.err << kMsgBillGone << '\n', kRefused;
            // An edit starts from the saved draft, so any field not named by an option keeps its
            // stored value.
            d = saved->draft;
        }
        bool dryRun = false;
        // Options start after the verb for buy and sale, and after the verb and N for edit. For
        // example, "edit 5 --paid 10" passes ["--paid", "10"].
        if (const QString p = applyOptions(db, ctx.args.mid(isNew ? 1 : 2), d, dryRun); !p.isEmpty())
            return ctx.err << "tavenor-cli: " << p << '\n', kRefused;
        // A dry run only plans the bill and prints the confirmation text; postBill is never
        // called.
        if (dryRun) {
            const BillPlan plan = planBill(db, d);
            if (!plan.ok())
                return ctx.err << plan.refusal << '\n', kRefused;
            ctx.out << confirmationText(plan);
            return 0;
        }
        // The pick lists are loaded from the same open database and handed to postBill with
        // PickListWrite::WithSave.
        store::PickLists lists;
        lists.load(db);
        const PostingOutcome r = postBill(db, d, lists, PickListWrite::WithSave);
        if (!r.ok())
            return ctx.err << r.refusal << '\n', kRefused;
        // On success the posting's key is printed on out, and the command exits 0.
        ctx.out << r.key << '\n';
        return 0;
    }();
    store::closeDatabase(db);
    return status;
}

} // namespace tavenor::cli
