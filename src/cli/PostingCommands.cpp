/*
 * Turns the income and expense command lines into a ledger draft and posts it. draftFromArgs fills
 * a draft made by newFinaBatchDraft for the given kind, stopping at the first bad option and
 * returning its text. post then opens the data file read-write, loads the pick lists, posts
 * through postFinaBatch and prints the outcome's key, or prints the refusal and returns 2. A draft
 * that fails to parse never opens the database.
 */
#include "PostingCommands.h"

#include "ledger/FinaBatchPosting.h"
#include "store/AmountInput.h"
#include "store/Database.h"
#include "store/PickLists.h"

namespace tavenor::cli {

using namespace tavenor::ledger;

namespace {

// Exit status both for options that fail to parse and for a draft the posting refuses.
constexpr int kRefused = 2;

// Reads the options into a draft; the problem's text when they do not make one.
QString draftFromArgs(const QStringList& args, FinaBatchDraft& draft) {
    // Options come in pairs, so each turn consumes two entries: i moves to the value inside the
    // body and again in the loop header.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& option = args[i];
        // A trailing option with no value, such as args ending in --memo, is refused before
        // reading past the end of the list.
        if (i + 1 >= args.size())
            return QStringLiteral("%1 needs a value").arg(option);
        const QString value = args[++i];
        if (option == QLatin1String("--account")) {
            bool ok = false;
            // Only a positive number is taken as an account; 0, negatives and non-numbers are
            // refused.
            draft.finaId = value.trimmed().toInt(&ok);
            if (!ok || draft.finaId <= 0)
                return QStringLiteral("not an account number: %1").arg(value);
        } else if (option == QLatin1String("--date")) {
            // An unparsable date leaves a null Moment, which the next check refuses.
            draft.busiDate = store::Moment::parse(value).value_or(store::Moment());
            if (draft.busiDate.isNull())
                return kMsgCliBadMoment.arg(value);
        } else if (option == QLatin1String("--memo")) {
            draft.memo = value;
        } else if (option == QLatin1String("--line")) {
            // ITEMID:AMOUNT[:NOTE]; the note may hold colons of its own.
            const qsizetype first = value.indexOf(QLatin1Char(':'));
            // Only the first two colons split the value: 12:3.50:a:b gives item 12, amount 3.50
            // and note a:b.
            const qsizetype second = first < 0 ? -1 : value.indexOf(QLatin1Char(':'), first + 1);
            if (first < 0)
                return QStringLiteral("a line is ITEMID:AMOUNT[:NOTE]: %1").arg(value);
            FinaBatchLine line;
            bool ok = false;
            line.finaItemId = value.left(first).trimmed().toInt(&ok);
            // Item 0 is accepted here, unlike account 0; only negatives and non-numbers are
            // refused.
            if (!ok || line.finaItemId < 0)
                return QStringLiteral("not an item number: %1").arg(value.left(first));
            // Without a note the amount runs to the end of the value; with one it stops just
            // before the second colon.
            const QString amountText =
                second < 0 ? value.mid(first + 1) : value.mid(first + 1, second - first - 1);
            const store::AmountRules rules = store::entryAmountRules();
            const store::ParsedAmount amount = store::parseAmount(amountText, rules);
            // The message names the amount's problem under the entry rules and then echoes the
            // text that failed.
            if (!amount.ok())
                return store::amountProblemText(amount.problem, rules) + QStringLiteral(" ") +
                       amountText;
            line.amount = amount.value;
            if (second >= 0)
                line.memo = value.mid(second + 1);
            // Each --line adds one line in the order given, while a repeated --account, --date or
            // --memo overwrites the earlier value.
            draft.lines.append(line);
        } else {
            return QStringLiteral("unknown option %1").arg(option);
        }
    }
    // A given --account must be positive, so a 0 here means the option was absent.
    if (draft.finaId == 0)
        return QStringLiteral("--account FINAID is required");
    return {};
}

int post(CliContext& ctx, int kind) {
    FinaBatchDraft draft = newFinaBatchDraft(kind);
    if (const QString problem = draftFromArgs(ctx.args, draft); !problem.isEmpty()) {
        ctx.err << "tavenor-cli: " << problem << '\n';
        return kRefused;
    }
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadWrite);
    store::PickLists lists;
    lists.load(db);
    const PostingOutcome outcome = postFinaBatch(db, draft, lists, PickListWrite::WithPosting);
    // The database is closed on both the refused and the posted paths before anything is printed.
    store::closeDatabase(db);
    if (!outcome.ok()) {
        ctx.err << outcome.refusal << '\n';
        return kRefused;
    }
    ctx.out << outcome.key << '\n';
    return 0;
}

} // namespace

// Both commands share post and differ only in the kind the draft is created with.
int cmdIncome(CliContext& ctx) { return post(ctx, kFinaGetKind); }
int cmdExpense(CliContext& ctx) { return post(ctx, kFinaPayKind); }

} // namespace tavenor::cli
