/*
 * Implements the tavenor-cli commands that list accounts and finance items, post a special
 * business, delete a batch, business or goods bill, correct a balance and show a batch's detail.
 * Listings open the data file read-only. Commands that change it check their arguments first, open
 * it read-write and hand the work to ledger posting, deletion or correction functions returning a
 * PostingOutcome. A refusal goes to ctx.err with exit 2, and a key or a done message goes to
 * ctx.out. Usage errors also exit 2, before the file is opened.
 */
#include "LedgerCommands.h"

#include "CliCells.h"

#include "invest/Securities.h"
#include "ledger/Accounts.h"
#include "ledger/BatchCorrection.h"
#include "ledger/BatchDeletion.h"
#include "ledger/BatchDetail.h"
#include "ledger/Currencies.h"
#include "ledger/FinaItems.h"
#include "ledger/SpeciBusiPosting.h"
#include "store/Database.h"
#include "store/PickLists.h"
#include "trade/GoodsBills.h"

#include <QHash>
#include <optional>

namespace tavenor::cli {

using namespace tavenor::ledger;

namespace {

// Any status other than normal or closed is shown as 内置.
QString statusText(int status) {
    switch (status) {
    case kAccountNormal: return QStringLiteral("正常");
    case kAccountClosed: return QStringLiteral("销户");
    default: return QStringLiteral("内置");
    }
}

} // namespace

int cmdAccounts(CliContext& ctx) {
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadOnly);
    CurrencyCache currencies;
    currencies.load(db);
    // Picker accounts print first; closed accounts, collected per account type, follow at the end.
    const QList<AccountRow> rows = pickerAccounts(db, accountTypes(), true);
    QList<AccountRow> closed;
    for (int type : accountTypes())
        for (const AccountRow& a : accountsOfType(db, type))
            if (a.status == kAccountClosed)
                closed << a;
    ctx.out << "type\tname\tcurrency\tbalance\tbalance in 元\tstatus\n";
    for (const AccountRow& a : rows + closed)
        ctx.out << finaTypeCaption(a.finaTypeId) << '\t' << oneLine(a.name) << '\t'
                << currencies.name(a.curType) << '\t' << a.curBal.toString(2) << '\t'
                << curBalTran(a.curBal, currencies.rate(a.curType)).toString(2) << '\t'
                << statusText(a.status) << '\n';
    store::closeDatabase(db);
    return 0;
}

int cmdItems(CliContext& ctx) {
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadOnly);
    // Income comes first, then expense, each under its own heading.
    for (int kind : {kIncomeKind, kExpenseKind}) {
        ctx.out << (kind == kIncomeKind ? "收入" : "支出") << '\n';
        // Every row of the kind, deleted ones too, so the tree shows what the recycle view holds.
        QSqlQuery q = store::exec(
            db,
            QStringLiteral("SELECT a.FinaItemName, a.IsDel, a.FinaItemID FROM dFinaItemInfo a "
                           "WHERE a.FinaItemType = ? AND a.FinaItemLevel = 1 ORDER BY a.RecNo, a.ID"),
            {kind});
        while (q.next()) {
            ctx.out << "  " << oneLine(q.value(0).toString())
                    << (q.value(1).toBool() ? " [已删除]" : "") << '\n';
            // One query per group fetches its second-level items, matched on FinaItemGroup equal
            // to the group's FinaItemID and ordered by RecNo then ID like the groups.
            QSqlQuery items = store::exec(
                db,
                QStringLiteral("SELECT FinaItemName, IsDel FROM dFinaItemInfo WHERE FinaItemGroup = ? "
                               "AND FinaItemLevel = 2 ORDER BY RecNo, ID"),
                {q.value(2)});
            while (items.next())
                ctx.out << "    " << oneLine(items.value(0).toString())
                        << (items.value(1).toBool() ? " [已删除]" : "") << '\n';
        }
    }
    store::closeDatabase(db);
    return 0;
}

int cmdBusiness(CliContext& ctx) {
    static const char* usage =
        "usage: tavenor-cli business KIND --first FINAID --second FINAID --amount A "
        "[--amount2 B] [--date yyyy-MM-dd[ HH:mm:ss]] [--memo TEXT]\n";
    auto refuse = [&](const QString& message) {
        ctx.err << message << '\n';
        return 2;
    };
    // The first argument is the kind number; the rest is read by hand as option/value pairs, not
    // through commandOptions.
    if (ctx.args.isEmpty())
        return refuse(QString::fromLatin1(usage).trimmed());
    SpeciBusiDraft d;
    bool ok = false;
    d.busiProp = ctx.args.first().toInt(&ok);
    // A non-number, or a number isSpeciKind rejects, gives kMsgSpeciBadKind.
    if (!ok || !isSpeciKind(d.busiProp))
        return refuse(kMsgSpeciBadKind);
    QString amount1, amount2;
    for (int i = 1; i < ctx.args.size(); i += 2) {
        const QString& option = ctx.args[i];
        // An option with no value after it, as a trailing "--memo", prints the usage; a repeated
        // option overwrites the earlier value.
        if (i + 1 >= ctx.args.size())
            return refuse(QString::fromLatin1(usage).trimmed());
        const QString& value = ctx.args[i + 1];
        if (option == QLatin1String("--first") || option == QLatin1String("--second")) {
            const int finaId = value.toInt(&ok);
            if (!ok)
                return refuse(QStringLiteral("账户编号必须是数字：%1").arg(value));
            (option == QLatin1String("--first") ? d.finaId : d.finaId2) = finaId;
        } else if (option == QLatin1String("--amount")) {
            amount1 = value;
        } else if (option == QLatin1String("--amount2")) {
            amount2 = value;
        } else if (option == QLatin1String("--date")) {
            // Without --date busiDate keeps its default; a value Moment::parse rejects is refused.
            d.busiDate = store::Moment::parse(value).value_or(store::Moment());
            if (d.busiDate.isNull())
                return refuse(kMsgCliBadMoment.arg(value));
        } else if (option == QLatin1String("--memo")) {
            d.myMemo = value;
        } else {
            return refuse(QString::fromLatin1(usage).trimmed());
        }
    }
    // Without --amount2 the second amount equals the first: "--amount 50" sets both to 50.
    if (amount2.isEmpty())
        amount2 = amount1;
    const SpeciKind& kind = speciKind(d.busiProp);
    // Each text is parsed with the rules of the kind's destAmountLabel for the first amount and
    // srcAmountLabel for the second; a failure prints the problem followed by the text given.
    for (const auto& [text, target, label] :
         {std::tuple{amount1, &d.occurBal, kind.destAmountLabel()},
          std::tuple{amount2, &d.occurBal2, kind.srcAmountLabel()}}) {
        if (text.isEmpty())
            continue; // left 0: refused below with the kind's own message
        const store::AmountRules rules = speciAmountRules(label);
        const store::ParsedAmount parsed = store::parseAmount(text, rules);
        if (!parsed.ok())
            return refuse(store::amountProblemText(parsed.problem, rules) + QLatin1Char(' ') + text);
        *target = parsed.value;
    }

    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadWrite);
    PostingOutcome r;
    {
        // The remembered accounts are written with the business, in the same unit of work.
        store::Transaction tx(db);
        store::PickLists lists;
        lists.load(db);
        // The pick lists are saved and the transaction committed only when posting succeeds; on a
        // refusal tx leaves scope without a commit.
        r = postSpeciBusi(db, d, &lists);
        if (r.ok()) {
            lists.save(db);
            tx.commit();
        }
    }
    store::closeDatabase(db);
    // The refusal is printed only after the database is closed.
    if (!r.ok())
        return refuse(r.refusal);
    ctx.out << r.key << '\n';
    return 0;
}

namespace {

// "5" gives 5; "0", "-2", "" and "5x" give nullopt.
std::optional<int> positiveNumber(const QString& text) {
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v <= 0)
        return std::nullopt;
    return v;
}

} // namespace

int cmdDelete(CliContext& ctx) {
    static const char* usage = "usage: tavenor-cli delete --batch BATCHNO | --business SPECIID | --bill GOODSBATCHID";
    const auto o = commandOptions(ctx.args, {QStringLiteral("--batch"), QStringLiteral("--business"),
                                             QStringLiteral("--bill")});
    // Exactly one of the three options must be given; none or two print the usage.
    if (!o || o->size() != 1) {
        ctx.err << usage << '\n';
        return 2;
    }
    const bool business = o->contains(QStringLiteral("--business"));
    // Whichever option was given, its value is the key.
    const QString text = o->constBegin().value();
    const std::optional<int> key = positiveNumber(text);
    if (!key) {
        ctx.err << QStringLiteral("编号必须是正整数：%1").arg(text) << '\n';
        return 2;
    }
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadWrite);
    // A goods bill leaves with its stock reversed, a securities trade with its holdings taken back.
    BatchRemovers removers;
    removers.securities = invest::removeTrade;
    removers.goodsBill = trade::removeGoodsBill;
    const BatchDeletion deletion(removers);
    PostingOutcome r;
    if (o->contains(QStringLiteral("--bill"))) {
        // The router takes a bill by its type; a number that is no bill is gone either way.
        const int type = store::scalar(db,
                                       QStringLiteral("SELECT FinaItemType FROM tFinaBatch WHERE GoodsBatchID = ? "
                                                      "AND FinaItemType IN (11, 12) ORDER BY ID LIMIT 1"),
                                       {*key})
                             .toInt();
        // The lookup takes the lowest-ID row of type 11 or 12 with that GoodsBatchID; no row gives
        // a null value, toInt makes it 0 and kMsgBatchGone is returned; otherwise byType removes
        // it by the type found.
        r = type == 0 ? PostingOutcome::refused(kMsgBatchGone) : deletion.byType(db, type, *key);
    } else {
        // Without --bill, --business removes a special business by SpeciID and --batch goes
        // through BatchDeletion with the removers above.
        r = business ? deleteSpeciBusi(db, *key) : deletion.batch(db, *key);
    }
    store::closeDatabase(db);
    if (!r.ok()) {
        ctx.err << r.refusal << '\n';
        return 2;
    }
    ctx.out << kMsgDeleteDone << '\n';
    return 0;
}

int cmdAdjust(CliContext& ctx) {
    static const char* usage =
        "usage: tavenor-cli adjust --account FINAID --date YYYY-MM-DD --balance AMOUNT [--memo TEXT]\n"
        "       tavenor-cli adjust --batch BATCHNO [--date YYYY-MM-DD] --balance AMOUNT [--memo TEXT]";
    const auto o = commandOptions(ctx.args, {QStringLiteral("--account"), QStringLiteral("--batch"),
                                      QStringLiteral("--date"), QStringLiteral("--balance"),
                                      QStringLiteral("--memo")});
    // Refused here: both or neither of --account and --batch, no --balance, or --account without
    // --date; with --batch the date may be omitted.
    if (!o || o->contains(QStringLiteral("--account")) == o->contains(QStringLiteral("--batch")) ||
        !o->contains(QStringLiteral("--balance")) ||
        (o->contains(QStringLiteral("--account")) && !o->contains(QStringLiteral("--date")))) {
        ctx.err << usage << '\n';
        return 2;
    }
    auto refuse = [&](const QString& message) {
        ctx.err << message << '\n';
        return 2;
    };
    CorrectionDraft d;
    const bool edit = o->contains(QStringLiteral("--batch"));
    const QString keyText = o->value(edit ? QStringLiteral("--batch") : QStringLiteral("--account"));
    // The same positive-integer rule applies to a batch number and an account ID, stored in
    // d.batchNo or d.finaId by mode.
    const std::optional<int> key = positiveNumber(keyText);
    if (!key)
        return refuse(QStringLiteral("编号必须是正整数：%1").arg(keyText));
    (edit ? d.batchNo : d.finaId) = *key;
    if (o->contains(QStringLiteral("--date"))) {
        // Only the exact yyyy-MM-dd form is accepted; a day without leading zeros or with a time
        // part is refused.
        d.day = QDate::fromString(o->value(QStringLiteral("--date")), QStringLiteral("yyyy-MM-dd"));
        if (!d.day.isValid())
            return refuse(kMsgCliBadDay.arg(o->value(QStringLiteral("--date"))));
    }
    // The target is parsed before the file is opened, so a bad --balance opens nothing.
    const ParsedTarget target = parseCorrectionTarget(o->value(QStringLiteral("--balance")));
    if (!target.value)
        return refuse(target.refusal);
    d.target = *target.value;
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadWrite);
    if (edit) {
        const std::optional<CorrectionStart> start = loadCorrection(db, d.batchNo);
        if (!start) {
            // The posting says why: no such batch, or not one this command changes.
            if (!d.day.isValid())
                d.day = QDate::currentDate();
            const PostingOutcome r = postCorrection(db, d);
            store::closeDatabase(db);
            return refuse(r.ok() ? kMsgNotCorrection : r.refusal);
        }
        // When editing, an omitted --date keeps the batch's own day and an omitted --memo keeps
        // its memo.
        if (!d.day.isValid())
            d.day = start->busiDate.date();
        d.memo = o->value(QStringLiteral("--memo"), start->memo);
    } else {
        // In account mode an omitted --memo gives an empty memo.
        d.memo = o->value(QStringLiteral("--memo"));
    }
    const PostingOutcome r = postCorrection(db, d);
    store::closeDatabase(db);
    if (!r.ok())
        return refuse(r.refusal);
    ctx.out << r.key << '\n';
    return 0;
}

int cmdDetail(CliContext& ctx) {
    static const char* usage = "usage: tavenor-cli detail --batch BATCHNO | --business SPECIID";
    const auto o = commandOptions(ctx.args, {QStringLiteral("--batch"), QStringLiteral("--business")});
    if (!o || o->size() != 1) {
        ctx.err << usage << '\n';
        return 2;
    }
    const bool business = o->contains(QStringLiteral("--business"));
    // The single option's value must be a positive integer, whichever of --batch or --business it
    // is.
    const std::optional<int> key = positiveNumber(o->constBegin().value());
    if (!key) {
        ctx.err << QStringLiteral("编号必须是正整数：%1").arg(o->constBegin().value()) << '\n';
        return 2;
    }
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadOnly);
    // Either lookup finding nothing gives kMsgBatchGone after the read-only database is closed.
    const std::optional<BatchDetail> d = business ? detailOfBusiness(db, *key) : detailOfBatch(db, *key);
    store::closeDatabase(db);
    if (!d) {
        ctx.err << kMsgBatchGone << '\n';
        return 2;
    }
    // The sentences are forced to end in a newline so the blank line after them always separates
    // them from the trimmed panel text.
    ctx.out << d->sentences;
    if (!d->sentences.endsWith(QLatin1Char('\n')))
        ctx.out << '\n';
    ctx.out << '\n' << d->panel.trimmed() << '\n';
    // The memo line appears only when the memo is not blank; each detail line then prints record
    // number, item, amount and memo, tab-separated.
    if (!d->memo.trimmed().isEmpty())
        ctx.out << QStringLiteral("备注: ") << d->memo << '\n';
    for (const DetailLine& l : d->lines)
        ctx.out << l.recNo << '\t' << l.item << '\t' << l.amount.toString(2) << '\t' << oneLine(l.memo) << '\n';
    // The total label is printed only when the detail has a grid.
    if (d->hasGrid)
        ctx.out << d->totalLabel.trimmed() << '\n';
    return 0;
}

} // namespace tavenor::cli
