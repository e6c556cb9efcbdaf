/*
 * Implements the goods catalogue commands of tavenor-cli: listing and changing goods types,
 * adding, editing and deleting goods, and listing goods, stock and the moves or sales queries.
 * Each command splits its words with parseArgs and refuses bad input with exit status 2, either
 * before the data file is opened or after a lookup in it. Changes open the file read-write and
 * lists open it read-only, and each command closes it before returning. Writing goods goes through
 * withLists, so the pick-lists are loaded before the change and handed to the goods logic. A list
 * prints a tab-separated header and rows, or goes to a file through writeRowsTo once --out has
 * been taken out of the arguments.
 */
#include "GoodsCommands.h"

#include "CliCells.h"
#include "ExportCommands.h"

#include "ledger/BusinessTypes.h"
#include "ledger/LedgerText.h"
#include "reports/AccountQueries.h"
#include "store/Database.h"
#include "store/GridModel.h"
#include "store/PickLists.h"
#include "store/export/GridRowSource.h"
#include "trade/Goods.h"
#include "trade/GoodsQueries.h"
#include "trade/GoodsTypes.h"
#include "trade/StockQueries.h"

#include <QHash>
#include <QSqlQuery>
#include <optional>

namespace tavenor::cli {

using namespace tavenor::trade;

namespace {

// Exit status for usage errors and refusals; writeRowsTo uses 1 for a failed write, which keeps
// the two cases apart.
constexpr int kRefused = 2;

// The options after the positional words: "--name value" pairs and the flags that take no value.
struct Args {
    // Positional words, in the order given.
    QStringList words;
    // Option name, dashes included, mapped to its value; a flag maps to an empty text, and a
    // repeated option keeps its last value because insert replaces it.
    QHash<QString, QString> options;
    // Set when a valued option is the last word; parsing stops there and leaves the rest unread.
    QString problem;
    bool has(const char* name) const { return options.contains(QString::fromLatin1(name)); }
    QString value(const char* name) const { return options.value(QString::fromLatin1(name)); }
};

// Any word starting with -- that is not in flags takes the next word as its value, even when that
// word starts with -- itself. For example, ["--name", "--spec", "x"] gives --name = "--spec" and
// the positional word x.
Args parseArgs(const QStringList& args, const QStringList& flags) {
    Args a;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& word = args[i];
        if (!word.startsWith(QLatin1String("--"))) {
            a.words << word;
            continue;
        }
        if (flags.contains(word)) {
            a.options.insert(word, QString());
            continue;
        }
        if (i + 1 >= args.size()) {
            a.problem = QStringLiteral("%1 needs a value").arg(word);
            return a;
        }
        a.options.insert(word, args[++i]);
    }
    return a;
}

// refuse and usage both write to err and return kRefused, so a caller can return their result
// directly.
int refuse(CliContext& ctx, const QString& message) {
    ctx.err << message << '\n';
    return kRefused;
}

int usage(CliContext& ctx, const char* text) {
    ctx.err << "usage: tavenor-cli " << text << '\n';
    return kRefused;
}

// A type named by its code on the command line; "root" (or the empty code) is the root.
std::optional<GoodsTypeRow> typeOfCode(const QSqlDatabase& db, const QString& code) {
    // An absent option gives an empty code, so it lands on the root here; ensureRootType supplies
    // the root id that findGoodsType then looks up.
    if (code == QLatin1String("root") || code.isEmpty())
        return findGoodsType(db, ensureRootType(db));
    return findGoodsTypeByCode(db, code);
}

// The field options of goods-add and goods-edit, and the draft fields they fill.
struct FieldOption {
    const char* option;
    QString GoodsDraft::*field;
};
// Each entry ties an option to a QString member of GoodsDraft through a pointer to member, so
// applyFieldOptions can copy a value with draft.*field. --name is in this table, which is why
// goods-edit accepts it even though its usage prints it separately.
const FieldOption kFieldOptions[] = {
    {"--no", &GoodsDraft::goodsNo},           {"--name", &GoodsDraft::goodsName},
    {"--spec", &GoodsDraft::specifi},         {"--place", &GoodsDraft::place},
    {"--barcode", &GoodsDraft::barcode},      {"--color", &GoodsDraft::color},
    {"--material", &GoodsDraft::material},    {"--level", &GoodsDraft::goodsLevel},
    {"--remark", &GoodsDraft::remark},        {"--unit", &GoodsDraft::unit},
    {"--unit2", &GoodsDraft::unit2},          {"--unit-tran", &GoodsDraft::unitTran},
    {"--weight", &GoodsDraft::weight},        {"--stock", &GoodsDraft::stock},
    {"--price-in", &GoodsDraft::priceIn},     {"--price-out", &GoodsDraft::priceOut},
    {"--price-batch", &GoodsDraft::priceOutBatch},
    {"--price-member", &GoodsDraft::priceOutMember},
};

// Fills the draft from the options given; the name of an option no field takes, when there is one.
QString applyFieldOptions(const Args& a, GoodsDraft& draft, const QStringList& others) {
    // Options are visited in QHash order, so when several are unknown, which one gets reported is
    // not fixed; fields met before the unknown one may already be filled.
    for (auto it = a.options.cbegin(); it != a.options.cend(); ++it) {
        // others names options the caller handles itself, such as --type for goods-add; they count
        // as known but fill no field.
        bool known = others.contains(it.key());
        for (const FieldOption& f : kFieldOptions)
            if (it.key() == QLatin1String(f.option)) {
                draft.*f.field = it.value();
                known = true;
            }
        if (!known)
            return it.key();
    }
    return {};
}

int goodsIdWord(const Args& a, bool* ok) {
    *ok = a.words.size() == 1;
    // Accepts exactly one positional word that parses as a positive integer. toInt writes its own
    // success into ok, and it only runs when the word count passed. "0", "-3", "12a" or two words
    // all leave ok false.
    const int id = *ok ? a.words.first().toInt(ok) : 0;
    *ok = *ok && id > 0;
    return id;
}

// Writes goods: opens the file, runs `work` with the data module's pick-lists loaded, saves
// the lists with the goods (the logic does it in the goods' unit of work).
template <typename Work>
ActionResult withLists(CliContext& ctx, Work work) {
    // work receives the loaded lists. At the call sites it passes PickListWrite::WithSave to the
    // goods logic. The database is closed after work returns, whatever the result.
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadWrite);
    store::PickLists lists;
    lists.load(db);
    const ActionResult r = work(db, lists);
    store::closeDatabase(db);
    return r;
}

// Shared by the usage lines of goods-add and goods-edit; each prints --name on its own.
const char* const kFieldUsage =
    "[--no N] [--spec S] [--unit U] [--unit2 U] [--unit-tran Q] [--barcode B] [--place P] "
    "[--color C] [--material M] [--level L] [--weight W] [--remark R] [--price-in A] "
    "[--price-out A] [--price-batch A] [--price-member A] [--stock Q]";

// A cell of the goods and stock lines: numbers exact without trailing zeros.
QString cell(const QVariant& value, const store::GridColumn& column) {
    // A null value prints as an empty cell. Number columns go through numberText on the double
    // value, and every other kind goes through plainCell.
    if (value.isNull())
        return {};
    if (column.kind == store::ColumnKind::Number)
        return numberText(value.toDouble());
    return plainCell(value, column);
}

// Prints the rows of a list (a header line of titles, then tab-separated rows), or writes them
// to the file of --out through the grid export.
int printList(CliContext& ctx, const QSqlDatabase& db, const store::GridStatement& statement,
              const QList<store::GridColumn>& columns, const QString& outFile, const QString& caption) {
    // With a file, a GridModel runs the statement and GridRowSource feeds the given columns to
    // writeRowsTo; the header and tab printing below are skipped.
    if (!outFile.isEmpty()) {
        store::GridModel model;
        model.setDatabase(db);
        model.setColumns(columns);
        model.setStatement(statement);
        store::GridRowSource rows(model, columns);
        return writeRowsTo(ctx, rows, outFile, caption);
    }
    QStringList header;
    for (const store::GridColumn& c : columns)
        header << c.title;
    ctx.out << header.join(QLatin1Char('\t')) << '\n';
    // Without a file, the statement's full select runs directly, and each cell is read by its
    // column's field name.
    QSqlQuery q = store::exec(db, statement.selectAllSql(), statement.binds);
    while (q.next()) {
        QStringList cells;
        for (const store::GridColumn& c : columns)
            cells << cell(q.value(c.field), c);
        ctx.out << cells.join(QLatin1Char('\t')) << '\n';
    }
    return 0;
}

// The columns of the given fields, in that order, from a list's columns; GoodsID titled as such.
QList<store::GridColumn> pick(const QList<store::GridColumn>& all, const QStringList& fields) {
    // The output follows the order of fields, not the order of all. A field missing from all is
    // dropped without notice, and a field that matches several columns yields each of them. Every
    // picked column is made visible, so a file export writes it.
    QList<store::GridColumn> out;
    for (const QString& f : fields)
        for (store::GridColumn c : all)
            if (c.field == f) {
                if (f == QLatin1String("GoodsID"))
                    c.title = f;
                c.visible = true;
                out << c;
            }
    return out;
}

// The --type or --search choice of the list commands; the statement of the choice or a refusal.
struct ListChoice {
    std::optional<GoodsTypeRow> type; // none: every goods
    QString search;
    bool searching = false;
};
// A refusal is printed here, so a nullopt only tells the caller to close the database and exit
// kRefused.
std::optional<ListChoice> listChoice(CliContext& ctx, const QSqlDatabase& db, const Args& a) {
    ListChoice choice;
    if (a.has("--type") && a.has("--search")) {
        refuse(ctx, QStringLiteral("--type and --search exclude each other"));
        return std::nullopt;
    }
    // --search with an empty value still counts as a search.
    if (a.has("--search")) {
        choice.searching = true;
        choice.search = a.value("--search");
        return choice;
    }
    // Every goods without a type, or for the root (no row needed: nothing is written here).
    const QString code = a.value("--type");
    if (code.isEmpty() || code == QLatin1String("root"))
        return choice;
    // An unknown code is refused rather than listed as empty.
    choice.type = findGoodsTypeByCode(db, code);
    if (!choice.type) {
        refuse(ctx, kMsgTypeCodeUnknown.arg(a.value("--type")));
        return std::nullopt;
    }
    return choice;
}

} // namespace

// Takes no arguments at all. It opens the file read-write even though it only prints.
int cmdGoodsTypes(CliContext& ctx) {
    if (!ctx.args.isEmpty())
        return usage(ctx, "goods-types");
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadWrite);
    ctx.out << "ID\t编码\t名称\t级别\t序号\n";
    for (const GoodsTypeRow& t : goodsTypesInTreeOrder(db))
        ctx.out << t.id << '\t' << t.code << '\t' << oneLine(t.name) << '\t' << t.level << '\t'
                << t.recNo << '\n';
    store::closeDatabase(db);
    return 0;
}

int cmdGoodsType(CliContext& ctx) {
    static const char* kUsage =
        "goods-type add [--parent CODE] --name N | rename CODE --name N | delete CODE [--with-goods]\n"
        "       | up CODE | down CODE | move CODE --to CODE|root";
    // --with-goods is the only flag. Any other -- word takes a value, so a stray unknown option
    // swallows the word after it.
    const Args a = parseArgs(ctx.args, {QStringLiteral("--with-goods")});
    if (!a.problem.isEmpty() || a.words.isEmpty())
        return usage(ctx, kUsage);
    // add takes no code; every other verb needs exactly one code as the second word.
    const QString verb = a.words.first();
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadWrite);
    // Every return after the open goes through done, so the database is closed on each path.
    auto done = [&](int status) {
        store::closeDatabase(db);
        return status;
    };
    if (verb == QLatin1String("add")) {
        if (a.words.size() != 1 || !a.has("--name"))
            return done(usage(ctx, kUsage));
        // Without --parent the code is empty, which typeOfCode treats as the root.
        const std::optional<GoodsTypeRow> parent = typeOfCode(db, a.value("--parent"));
        if (!parent)
            return done(refuse(ctx, kMsgTypeCodeUnknown.arg(a.value("--parent"))));
        const ActionResult r = addGoodsType(db, parent->id, a.value("--name"));
        if (!r.ok())
            return done(refuse(ctx, r.message));
        // r.key is the new type's id, and the code stored for that row is what gets printed.
        ctx.out << findGoodsType(db, r.key)->code << '\n';
        return done(0);
    }
    if (a.words.size() != 2)
        return done(usage(ctx, kUsage));
    // typeOfCode also accepts root or an empty code here, so rename, delete and move can name the
    // root row; in this function only up and down refuse it.
    const std::optional<GoodsTypeRow> type = typeOfCode(db, a.words[1]);
    if (!type)
        return done(refuse(ctx, kMsgTypeCodeUnknown.arg(a.words[1])));
    if (verb == QLatin1String("rename")) {
        if (!a.has("--name"))
            return done(usage(ctx, kUsage));
        const ActionResult r = renameGoodsType(db, type->id, a.value("--name"));
        return done(r.ok() ? 0 : refuse(ctx, r.message));
    }
    if (verb == QLatin1String("delete")) {
        const ActionResult r = deleteGoodsType(db, type->id, a.has("--with-goods"));
        return done(r.ok() ? 0 : refuse(ctx, r.message));
    }
    if (verb == QLatin1String("up") || verb == QLatin1String("down")) {
        if (type->isRoot())
            return done(refuse(ctx, kMsgRootFixed));
        const bool up = verb == QLatin1String("up");
        // The step is -1 for up and +1 for down; false means there is no sibling in that
        // direction.
        if (!moveGoodsTypeBy(db, type->id, up ? -1 : 1))
            return done(refuse(ctx, up ? kMsgNoSiblingBefore : kMsgNoSiblingAfter));
        return done(0);
    }
    if (verb == QLatin1String("move")) {
        if (!a.has("--to"))
            return done(usage(ctx, kUsage));
        const std::optional<GoodsTypeRow> target = typeOfCode(db, a.value("--to"));
        if (!target)
            return done(refuse(ctx, kMsgTypeCodeUnknown.arg(a.value("--to"))));
        const TypeMove m = moveGoodsType(db, type->id, target->id);
        if (!m.ok())
            return done(refuse(ctx, m.message));
        // Each code change the move reports is printed as the old code and the new code, separated
        // by a tab.
        for (const CodeChange& c : m.moved)
            ctx.out << c.oldCode << '\t' << c.newCode << '\n';
        return done(0);
    }
    return done(usage(ctx, kUsage));
}

int cmdGoodsAdd(CliContext& ctx) {
    const Args a = parseArgs(ctx.args, {});
    GoodsDraft draft;
    // The default units are set before the options are applied, so --unit and --unit2 override
    // them.
    draft.unit = QStringLiteral("只");
    draft.unit2 = QStringLiteral("箱");
    const QString unknown = applyFieldOptions(a, draft, {QStringLiteral("--type")});
    // --name is not required here; if the name is missing, any refusal comes back from addGoods as
    // r.message.
    if (!a.problem.isEmpty() || !unknown.isEmpty() || !a.words.isEmpty() || !a.has("--type"))
        return ctx.err << "usage: tavenor-cli goods-add --type CODE --name N " << kFieldUsage << '\n',
               kRefused;
    // draft is captured by reference and completed inside work. A fail returned from the lambda
    // still closes the database through withLists.
    const ActionResult r = withLists(ctx, [&](const QSqlDatabase& db, store::PickLists& lists) {
        const std::optional<GoodsTypeRow> type = findGoodsTypeByCode(db, a.value("--type"));
        if (!type)
            return ActionResult::fail(kMsgTypeCodeUnknown.arg(a.value("--type")));
        // has() only checks presence, so --no with an empty value keeps an empty number instead of
        // a proposed one.
        if (!a.has("--no"))
            draft.goodsNo = proposedGoodsNo(db);
        return addGoods(db, type->id, draft, lists, PickListWrite::WithSave);
    });
    if (!r.ok())
        return refuse(ctx, r.message);
    // The new goods' key is printed as its GoodsID.
    ctx.out << r.key << '\n';
    return 0;
}

int cmdGoodsEdit(CliContext& ctx) {
    const Args a = parseArgs(ctx.args, {});
    bool ok = false;
    const int goodsId = goodsIdWord(a, &ok);
    // probe is discarded. Filling it only checks, before the file is opened, that every option
    // names a field.
    GoodsDraft probe;
    if (!a.problem.isEmpty() || !ok || !applyFieldOptions(a, probe, {}).isEmpty())
        return ctx.err << "usage: tavenor-cli goods-edit GOODSID " << kFieldUsage << " [--name N]\n",
               kRefused;
    const ActionResult r = withLists(ctx, [&](const QSqlDatabase& db, store::PickLists& lists) {
        const std::optional<GoodsRecord> stored = findGoods(db, goodsId);
        if (!stored)
            return ActionResult::fail(kMsgGoodsGone);
        // What the window would show, with the options typed over it.
        GoodsDraft draft = draftOf(*stored);
        // Applying the options over the stored draft changes only the fields that were given;
        // unknown options were already ruled out through probe.
        applyFieldOptions(a, draft, {});
        return editGoods(db, goodsId, draft, lists, PickListWrite::WithSave);
    });
    return r.ok() ? 0 : refuse(ctx, r.message);
}

int cmdGoodsDelete(CliContext& ctx) {
    const Args a = parseArgs(ctx.args, {});
    bool ok = false;
    const int goodsId = goodsIdWord(a, &ok);
    // goods-delete takes no options at all.
    if (!a.problem.isEmpty() || !ok || !a.options.isEmpty())
        return usage(ctx, "goods-delete GOODSID");
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadWrite);
    const ActionResult r = deleteGoods(db, goodsId);
    store::closeDatabase(db);
    return r.ok() ? 0 : refuse(ctx, r.message);
}

int cmdGoods(CliContext& ctx) {
    // --out is removed before parseArgs, so its value never reaches listChoice.
    QStringList args = ctx.args;
    const QString outFile = takeOutOption(args);
    const Args a = parseArgs(args, {});
    if (!a.problem.isEmpty() || !a.words.isEmpty())
        return usage(ctx, "goods [--type CODE | --search T] [--out FILE]");
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadOnly);
    const std::optional<ListChoice> choice = listChoice(ctx, db, a);
    if (!choice) {
        store::closeDatabase(db);
        return kRefused;
    }
    // A search comes first. No type, or the root, lists through pickerTypeStatement(0, true), and
    // any other type lists through goodsOfTypeStatement.
    store::GridStatement s = choice->searching ? goodsSearchStatement(choice->search)
                             : !choice->type || choice->type->isRoot() ? pickerTypeStatement(0, true)
                                                                       : goodsOfTypeStatement(choice->type->id);
    // Rows are sorted by GoodsNo ascending, replacing whatever sort the statement had; the false
    // means not descending.
    s.sort = {QStringLiteral("GoodsNo"), false};
    const QList<store::GridColumn> columns =
        pick(goodsColumns(), {QStringLiteral("GoodsID"), QStringLiteral("GoodsNo"), QStringLiteral("GoodsName"),
                              QStringLiteral("CodePY"), QStringLiteral("Specifi"), QStringLiteral("Unit"),
                              QStringLiteral("Barcode"), QStringLiteral("GoodsTypeName"), QStringLiteral("Num"),
                              QStringLiteral("PriceInRef"), QStringLiteral("PriceOutRef"),
                              QStringLiteral("PriceOutBatchRef"), QStringLiteral("PriceOutMemberRef")});
    // The caption is used only as the sheet name when the rows go to a file.
    const int status = printList(ctx, db, s, columns, outFile, QStringLiteral("商品信息"));
    store::closeDatabase(db);
    return status;
}

int cmdStock(CliContext& ctx) {
    QStringList args = ctx.args;
    const QString outFile = takeOutOption(args);
    const Args a = parseArgs(args, {QStringLiteral("--costing")});
    if (!a.problem.isEmpty() || !a.words.isEmpty())
        return usage(ctx, "stock [--type CODE | --search T] [--costing] [--out FILE]");
    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadOnly);
    const std::optional<ListChoice> choice = listChoice(ctx, db, a);
    if (!choice) {
        store::closeDatabase(db);
        return kRefused;
    }
    // No --type and --type root both leave type empty, so an empty code is passed to
    // stockOfSubtreeStatement; a chosen type passes its code.
    const store::GridStatement s = choice->searching ? stockSearchStatement(choice->search)
                                                     : stockOfSubtreeStatement(choice->type ? choice->type->code : QString());
    QStringList fields{QStringLiteral("GoodsID"),     QStringLiteral("GoodsNo"),    QStringLiteral("GoodsName"),
                       QStringLiteral("Specifi"),     QStringLiteral("Num"),        QStringLiteral("Unit"),
                       QStringLiteral("PriceOutNew"), QStringLiteral("PriceInNew"), QStringLiteral("AmtStock")};
    // --costing appends the fields named by stockCostingFields after the nine fixed ones.
    if (a.has("--costing"))
        fields << stockCostingFields();
    const int status =
        printList(ctx, db, s, pick(stockColumns(), fields), outFile, QStringLiteral("商品库存信息"));
    store::closeDatabase(db);
    return status;
}

int cmdGoodsQuery(CliContext& ctx) {
    static const char* kUsage =
        "goods-query moves|sales [--from D --to D] [--suppliers | --customers | --counterpart-type 0|31|32 |\n"
        "       --counterpart FINAID] [--goods-type TYPEROWID | --goods GOODSID] [--sort COLUMN[:desc]] [--out FILE]";
    QStringList args = ctx.args;
    const QString outFile = takeOutOption(args);
    // --out is taken first. The two flags then parse without values, and every other option must
    // be in known; that check runs before anything is opened.
    const Args a = parseArgs(args, {QStringLiteral("--suppliers"), QStringLiteral("--customers")});
    const QStringList known{"--from", "--to", "--suppliers", "--customers", "--counterpart-type", "--counterpart",
                            "--goods-type", "--goods", "--sort"};
    // Exactly one positional word is allowed, and it must be moves or sales.
    const bool moves = a.words == QStringList{QStringLiteral("moves")};
    if (!a.problem.isEmpty() || (!moves && a.words != QStringList{QStringLiteral("sales")}))
        return usage(ctx, kUsage);
    for (auto it = a.options.cbegin(); it != a.options.cend(); ++it)
        if (!known.contains(it.key()))
            return refuse(ctx, QStringLiteral("未知的选项：%1").arg(it.key()));

    GoodsQueryFilter f;
    // The period: this month unless given.
    const QDate today = QDate::currentDate();
    // from is the first day of the current month. to is one month later less one day, which is the
    // month's last day whatever its length.
    f.from = QDate(today.year(), today.month(), 1);
    f.to = f.from.addMonths(1).addDays(-1);
    // Each given date replaces only its own default, so --from alone keeps to at the end of the
    // current month.
    for (auto [option, day] : {std::pair{"--from", &f.from}, std::pair{"--to", &f.to}})
        if (a.has(option)) {
            *day = QDate::fromString(a.value(option), Qt::ISODate);
            if (!day->isValid())
                return refuse(ctx, kMsgCliBadDay.arg(a.value(option)));
        }
    int counterpartOptions = 0;
    for (const char* option : {"--suppliers", "--customers", "--counterpart-type", "--counterpart"})
        counterpartOptions += a.has(option) ? 1 : 0;
    // Each group of options picks a single scope. Combining two is refused, rather than letting
    // the first matching branch below win without notice.
    if (counterpartOptions > 1)
        return refuse(ctx, QStringLiteral("--suppliers、--customers、--counterpart-type、--counterpart 只能选一种"));
    if (a.has("--goods-type") && a.has("--goods"))
        return refuse(ctx, QStringLiteral("--goods-type 与 --goods 只能选一种"));
    // Reads an option as a 64-bit integer; ok is false for empty or non-numeric text.
    auto number = [&](const char* option, qint64* value) {
        bool ok = false;
        *value = a.value(option).toLongLong(&ok);
        return ok;
    };
    qint64 id = 0;
    if (a.has("--suppliers")) {
        f.scope = CounterpartScope::Suppliers;
    } else if (a.has("--customers")) {
        f.scope = CounterpartScope::Customers;
    } else if (a.has("--counterpart-type")) {
        // Only 0, 31 or 32 pass as a counterpart type. With no counterpart option, f.scope keeps
        // the default of GoodsQueryFilter.
        if (!number("--counterpart-type", &id) || !QList<qint64>{0, 31, 32}.contains(id))
            return refuse(ctx, QStringLiteral("往来单位类型应为 0、31 或 32"));
        f.scope = CounterpartScope::Chosen;
        f.counterpart = {kCounterpartType, int(id)};
    } else if (a.has("--counterpart")) {
        if (!number("--counterpart", &id))
            return refuse(ctx, QStringLiteral("往来单位应为账户编号（FinaID）"));
        f.scope = CounterpartScope::Chosen;
        f.counterpart = {kCounterpartAccount, int(id)};
    }
    if (a.has("--goods-type")) {
        if (!number("--goods-type", &id))
            return refuse(ctx, QStringLiteral("商品分类应为分类的行号（ID）"));
        f.goods = {GoodsChoice::Kind::Type, id};
    } else if (a.has("--goods")) {
        if (!number("--goods", &id))
            return refuse(ctx, QStringLiteral("商品应为商品编号（GoodsID）"));
        f.goods = {GoodsChoice::Kind::Goods, id};
    }
    // The columns are chosen before the sort is read, so --sort is checked against the chosen
    // query's own columns.
    const QList<store::GridColumn> columns = moves ? stockMovesColumns() : salesAnalysisColumns();
    store::SortOrder sort;
    if (a.has("--sort")) {
        const QString v = a.value("--sort");
        // The value splits at the first colon: section 0 is the column and section 1 is the rest.
        // For example, "X:desc" gives X and desc, "X" gives an empty direction that counts as
        // ascending, and "X:up" is refused.
        const QString direction = v.section(QLatin1Char(':'), 1);
        const store::GridColumn* sorted = sortableColumn(columns, v.section(QLatin1Char(':'), 0, 0));
        if (!sorted || !(direction.isEmpty() || direction == QLatin1String("desc") || direction == QLatin1String("asc")))
            return refuse(ctx, QStringLiteral("不能按此列排序：%1").arg(v));
        sort = {sorted->field, direction == QLatin1String("desc")};
    }

    QSqlDatabase db = store::openDatabase(ctx.dataFile, store::OpenMode::ReadOnly);
    auto done = [&](int status) {
        store::closeDatabase(db);
        return status;
    };
    // goodsQueryRefusal checks the filter against the open data; a non-empty text is a refusal.
    const QString refusal = goodsQueryRefusal(db, f);
    if (!refusal.isEmpty())
        return done(refuse(ctx, refusal));
    store::GridStatement s = moves ? stockMovesStatement(db, f) : salesAnalysisStatement(db, f);
    // A valid --sort replaces the statement's own sort; otherwise the statement keeps its sort.
    if (!sort.field.isEmpty())
        s.sort = sort;
    const QString caption = moves ? kStockMovesCaption : kSalesAnalysisCaption;
    // The model is built even when printing to the screen, because the totals line at the end
    // comes from its totals groups.
    store::GridModel model;
    model.setDatabase(db);
    model.setColumns(columns);
    model.setTextHook(reports::businessTypeTextHook());
    model.setTotalsRule(goodsQueryTotalsRule());
    model.setStatement(s);
    if (!outFile.isEmpty()) {
        // The file the tab's "导出" writes: the shown columns, the business as its text.
        store::GridRowSource rows(model, store::visibleColumns(columns));
        return done(writeRowsTo(ctx, rows, outFile, caption));
    }
    QStringList header;
    for (const store::GridColumn& c : columns)
        header << c.title;
    ctx.out << header.join(QLatin1Char('\t')) << '\n';
    {
        QSqlQuery q = store::exec(db, s.selectAllSql(), s.binds);
        while (q.next()) {
            QStringList cells;
            for (const store::GridColumn& c : columns) {
                const QVariant v = q.value(c.field);
                // On screen, FinaItemType becomes its text through businessTypeText and SaleProfit
                // is fixed to four decimals; other cells go through cell().
                if (c.field == QLatin1String("FinaItemType"))
                    cells << ledger::businessTypeText(v.toInt());
                else if (c.field == QLatin1String("SaleProfit"))
                    cells << QString::number(v.toDouble(), 'f', 4);
                else
                    cells << cell(v, c);
            }
            ctx.out << cells.join(QLatin1Char('\t')) << '\n';
        }
    }
    // The totals line is printed only on screen; with --out the function has already returned.
    ctx.out << goodsQueryTotalsText(goodsQueryTotals(model.totalsGroups())) << '\n';
    return done(0);
}

} // namespace tavenor::cli
