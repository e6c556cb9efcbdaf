/*
 * Drives the point-of-sale till from the command line: a sale, holding a sale, listing held sales,
 * and editing the POS settings. Each command opens the data file read-write and builds an
 * in-memory PosTill over it. sale, hold and settings do their writes inside a store::Transaction
 * and commit only at the end, so an early return commits nothing. The till lives in an inner
 * lambda or block, so it is gone before closeDatabase runs. Item words of the form
 * CODE[*QTY][@PRICE] are rung up in order by ring.
 */
#include "PosCommands.h"

#include "CliCells.h"
#include "ledger/Accounts.h"
#include "store/Database.h"
#include "store/PickLists.h"
#include "trade/PosTill.h"

#include <QRegularExpression>
#include <QSaveFile>

namespace tavenor::cli {

using namespace tavenor::trade;

namespace {

// The exit status of every refusal in this file.
constexpr int kRefused = 2;

// Rings CODE[*QTY][@PRICE] up as the input box does: the code scanned, then 修改数量 and
// 修改单价 with the numbers given. The refusal's message, or empty.
QString ring(PosTill& till, const QString& word) {
    static const QRegularExpression form(QStringLiteral("^(.*?)(?:\\*([^*@]*))?(?:@([^*@]*))?$"));
    const QRegularExpressionMatch m = form.match(word);
    const QString code = m.captured(1).trimmed();
    const PosScan scan = till.scan(code);
    // Only an Added scan goes on; nothing found and several matches each refuse with the code
    // appended.
    switch (scan.kind) {
    case PosScan::Kind::Nothing:
    case PosScan::Kind::NotFound:
        return kMsgNoSuchGoods + code;
    case PosScan::Kind::Several:
        return kMsgSeveralGoods + code;
    case PosScan::Kind::Added:
        break;
    }
    // Quantity is applied before price, and either refusal is returned with the whole word
    // attached.
    if (m.hasCaptured(2))
        if (const QString p = till.setQuantity(m.captured(2)); !p.isEmpty())
            return p + QLatin1Char(' ') + word;
    if (m.hasCaptured(3))
        if (const QString p = till.setPrice(m.captured(3)); !p.isEmpty())
            return p + QLatin1Char(' ') + word;
    return {};
}

// Stops at the first refused word; the words before it stay rung up in the till.
QString ringAll(PosTill& till, const QStringList& codes) {
    for (const QString& code : codes)
        if (const QString p = ring(till, code); !p.isEmpty())
            return p;
    return {};
}

QString heldCountText(const PosTill& till) { return kTextHeldCount.arg(till.heldCount()); }

// QSaveFile writes to a temporary file and replaces path only on commit, so a failed write leaves
// any existing file as it was.
bool writeReceipt(const QString& path, const QList<ReceiptEntry>& receipt) {
    QStringList lines;
    for (const ReceiptEntry& e : receipt)
        lines << e.text;
    QSaveFile file(path);
    // Three fixed bytes come before the UTF-8 text of the lines, and a final newline ends it.
    return file.open(QIODevice::WriteOnly) &&
           file.write(QByteArray("\xEF\xBB\xBF") + lines.join(QLatin1Char('\n')).toUtf8() + '\n') >= 0 &&
           file.commit();
}

} // namespace

int cmdSale(CliContext& ctx) {
    std::optional<int> settle, counterpart;
    std::optional<Money> received;
    store::Moment date = store::Moment::now();
    bool take = false;
    QString receipt;
    QStringList codes;
    // --take is the only flag; other "--" words take the next word as their value, and bare words
    // are item codes kept in order.
    for (qsizetype i = 0; i < ctx.args.size(); ++i) {
        const QString& a = ctx.args[i];
        if (a == QLatin1String("--take")) {
            take = true;
            continue;
        }
        if (!a.startsWith(QLatin1String("--"))) {
            codes << a;
            continue;
        }
        if (i + 1 >= ctx.args.size())
            return ctx.err << "tavenor-cli: " << a << " needs a value\n", kRefused;
        const QString value = ctx.args[++i];
        if (a == QLatin1String("--settle") || a == QLatin1String("--counterpart")) {
            const std::optional<int> id = positive(value);
            if (!id)
                return ctx.err << "tavenor-cli: not an account number: " << value << '\n', kRefused;
            (a == QLatin1String("--settle") ? settle : counterpart) = id;
        } else if (a == QLatin1String("--received")) {
            // The received amount allows two decimals and no negative value.
            const store::AmountRules rules = [] {
                store::AmountRules r;
                r.decimals = 2;
                r.allowNegative = false;
                r.label = QStringLiteral("实收金额");
                return r;
            }();
            const store::ParsedAmount p = store::parseAmount(value, rules);
            if (!p.ok())
                return ctx.err << kMsgReceivedTip << '\n', kRefused;
            received = p.value;
        } else if (a == QLatin1String("--date")) {
            const std::optional<store::Moment> m = store::Moment::parse(value);
            if (!m)
                return ctx.err << kMsgCliBadMoment.arg(value) << '\n', kRefused;
            date = *m;
        } else if (a == QLatin1String("--receipt")) {
            if (!value.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
                return ctx.err << "tavenor-cli: the receipt is written as .txt\n", kRefused;
            receipt = value;
        } else {
            return ctx.err << "tavenor-cli: unknown option " << a << '\n', kRefused;
        }
    }
    // With --take a sale may run with no codes at all.
    if (codes.isEmpty() && !take)
        return ctx.err << "usage: tavenor-cli sale [--settle ID] [--counterpart ID] [--received A] [--date D] "
                          "[--take] [--receipt F.txt] CODE[*QTY][@PRICE]...\n",
               kRefused;
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadWrite);
    const int status = [&] {
        PosTill till(db, readPosSettings(db), PosTill::SaleKept::InMemory);
        store::PickLists lists;
        lists.load(db);
        QList<int> offered;
        // Money and bank accounts are the settle accounts on offer; chooseDefaultSettle picks from
        // them before --settle and --counterpart override.
        for (const ledger::AccountRow& a : ledger::pickerAccounts(db, {ledger::kFinaTypeMoney, ledger::kFinaTypeBank}, false))
            offered << a.finaId;
        till.chooseDefaultSettle(lists, offered);
        if (settle)
            till.setSettleId(*settle);
        if (counterpart)
            till.setCounterpartId(*counterpart);
        // Everything of the command lands together or not at all.
        store::Transaction tx(db);
        // --take needs at least one held sale to exist.
        if (take && till.heldCount() == 0)
            return ctx.err << kMsgNoHeld << '\n', kRefused;
        if (const QString p = ringAll(till, codes); !p.isEmpty())
            return ctx.err << p << '\n', kRefused;
        // Taking back comes after the new codes are rung; whatever takeBack reports in dropped is
        // printed but does not stop the sale.
        if (take) {
            QString dropped;
            till.takeBack(&dropped, date);
            if (!dropped.isEmpty())
                ctx.err << dropped << '\n';
        }
        // Without --received, the amount due is passed as the amount received.
        const PosCheckout r = till.checkout(received.value_or(till.due()), lists, PickListWrite::WithSave, date);
        if (!r.ok())
            return ctx.err << r.refusal << '\n', kRefused;
        // The receipt is written before commit, so a write failure returns before the transaction
        // is committed.
        if (!receipt.isEmpty() && !writeReceipt(receipt, r.receipt))
            return ctx.err << QStringLiteral("不能写入文件：%1").arg(receipt) << '\n', kRefused;
        tx.commit();
        // Prints one line: batch id, then due, received and change with two decimals each.
        ctx.out << QStringList{QString::number(r.goodsBatchId), r.due.toString(2), r.received.toString(2),
                               r.change.toString(2)}
                       .join(QLatin1Char('\t'))
                << '\n';
        return 0;
    }();
    store::closeDatabase(db);
    return status;
}

int cmdHold(CliContext& ctx) {
    if (ctx.args.isEmpty())
        return ctx.err << "usage: tavenor-cli hold CODE[*QTY][@PRICE]...\n", kRefused;
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadWrite);
    const int status = [&] {
        PosTill till(db, readPosSettings(db), PosTill::SaleKept::InMemory);
        store::Transaction tx(db);
        if (const QString p = ringAll(till, ctx.args); !p.isEmpty())
            return ctx.err << p << '\n', kRefused;
        // The rung-up lines are held only after every word has been accepted.
        till.hold();
        tx.commit();
        ctx.out << heldCountText(till) << '\n';
        return 0;
    }();
    store::closeDatabase(db);
    return status;
}

int cmdHeld(CliContext& ctx) {
    if (!ctx.args.isEmpty())
        return ctx.err << "usage: tavenor-cli held\n", kRefused;
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadWrite);
    {
        // The inner block ends the till's life before closeDatabase runs.
        PosTill till(db, readPosSettings(db), PosTill::SaleKept::InMemory);
        ctx.out << QStringLiteral("序号\t挂单时间\t行数\t金额") << '\n';
        int n = 0;
        // Rows are numbered from 1 in the order heldSales returns them.
        for (const PosHeldSale& h : till.heldSales())
            ctx.out << QStringList{QString::number(++n), h.heldAt.toString(), QString::number(h.lines.size()),
                                   h.amount().toString(2)}
                           .join(QLatin1Char('\t'))
                    << '\n';
    }
    store::closeDatabase(db);
    return 0;
}

int cmdPosSettings(CliContext& ctx) {
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadWrite);
    const int status = [&] {
        PosSettings s = readPosSettings(db);
        QList<PosPage> pages;
        for (const QString& a : ctx.args) {
            // eq <= 0 refuses words with no "=" and words that begin with "=", so the item name is
            // never empty.
            const qsizetype eq = a.indexOf(QLatin1Char('='));
            if (eq <= 0 || !setPosSettingItem(s, a.left(eq), a.mid(eq + 1)))
                return ctx.err << "tavenor-cli: not a setting ITEM=VALUE: " << a << '\n', kRefused;
            // Pages are collected without duplicates, so each page is saved once.
            if (!pages.contains(pageOfPosItem(a.left(eq))))
                pages << pageOfPosItem(a.left(eq));
        }
        store::Transaction tx(db);
        // With no arguments nothing is saved and the current settings are just listed.
        for (PosPage page : pages)
            if (const QString p = savePosSettings(db, s, page); !p.isEmpty())
                return ctx.err << p << '\n', kRefused;
        tx.commit();
        // Every item is printed with its value and default, and CR LF is shown as the literal \r\n
        // so each setting stays on one line.
        for (const PosSettingItem& i : posSettingItems(s))
            ctx.out << QStringList{i.item, QString(i.value).replace(QLatin1String("\r\n"), QLatin1String("\\r\\n")),
                                   QString(i.defaultValue).replace(QLatin1String("\r\n"), QLatin1String("\\r\\n"))}
                           .join(QLatin1Char('\t'))
                    << '\n';
        return 0;
    }();
    store::closeDatabase(db);
    return status;
}

} // namespace tavenor::cli
