#include "SchemaUpgrade.h"

#include "ledger/BalanceEngine.h"
#include "store/ConfigStore.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/Template.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

namespace tavenor::app {

using namespace tavenor::store;

namespace {

struct StepEnv {
    const QSqlDatabase& db;
    const AppPaths& paths;
    int version; // the threshold of the running step
};

using Op = std::function<void(const StepEnv&)>;

struct Step {
    int threshold;
    std::vector<Op> ops;
};

const TableDef& tableDef(const char* name) {
    const TableDef* t = findTable(QString::fromLatin1(name));
    Q_ASSERT(t);
    return *t;
}

// Remakes a table in the shape it has at `version`, keeping every row and every column it
// holds (columns unknown to this program keep their declared type). Indexes are made again
// after the upgrade.
void rebuildTable(const QSqlDatabase& db, const TableDef& table, int version) {
    const QString name = table.name;
    QStringList common;
    QStringList extras;
    QSqlQuery info = exec(db, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {name});
    while (info.next()) {
        const QString col = info.value(0).toString();
        const ColumnDef* known = table.column(col);
        if (known && version >= known->since) {
            common << col;
        } else if (!known) {
            common << col;
            extras << col + QLatin1Char(' ') + info.value(1).toString();
        }
    }
    info.finish();
    const QString temp = name + QStringLiteral("__rebuild");
    const QString create = createTableSql(table, version, extras, temp);
    const QVariant sequence =
        tableExists(db, QStringLiteral("sqlite_sequence"))
            ? scalar(db, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {name})
            : QVariant();
    exec(db, create);
    const QString cols = common.join(QStringLiteral(", "));
    exec(db, QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(temp, cols, name));
    exec(db, QStringLiteral("DROP TABLE %1").arg(name));
    // The view that reads this table keeps its text: the name it refers to comes back.
    exec(db, QStringLiteral("PRAGMA legacy_alter_table = ON"));
    exec(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(temp, name));
    exec(db, QStringLiteral("PRAGMA legacy_alter_table = OFF"));
    if (sequence.isValid())
        exec(db, QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"),
             {sequence, name});
}

Op sql(const char* text) {
    return [text](const StepEnv& env) { exec(env.db, QString::fromUtf8(text)); };
}

Op createTable(const char* name) {
    return [name](const StepEnv& env) { exec(env.db, createTableSql(tableDef(name), env.version)); };
}

// "alter table T add A …, B …": one ALTER per column. A default that is an expression cannot
// be added to an existing table, so such a table is remade instead.
Op addColumns(const char* table, std::initializer_list<const char*> columns) {
    QStringList names;
    for (const char* c : columns)
        names << QString::fromLatin1(c);
    return [table, names](const StepEnv& env) {
        const TableDef& def = tableDef(table);
        const QStringList present = columnNames(env.db, def.name);
        bool remake = false;
        for (const QString& n : names) {
            if (present.contains(n, Qt::CaseInsensitive))
                throw DbError(QStringLiteral("duplicate column name: %1").arg(n));
            remake = remake || def.column(n)->defaultSql.startsWith(QLatin1Char('('));
        }
        if (remake) {
            rebuildTable(env.db, def, env.version);
            return;
        }
        for (const QString& n : names)
            exec(env.db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                             .arg(def.name, columnDefinitionSql(def, *def.column(n), env.version)));
    };
}

QChar affinityOf(ColumnType type) {
    switch (type) {
    case ColumnType::Text:
    case ColumnType::Memo: return QLatin1Char('T');
    case ColumnType::Double: return QLatin1Char('R');
    case ColumnType::Integer:
    case ColumnType::Counter: return QLatin1Char('I');
    default: return QLatin1Char('N');
    }
}

// "alter table T alter column C <type>": only a change of how values are stored (an integer
// column becoming a double one) needs the table remade; widths are checked by the program,
// not by the engine, so a wider text column is already what it should be.
Op alterColumn(const char* table, const char* column) {
    return [table, column](const StepEnv& env) {
        const TableDef& def = tableDef(table);
        const ColumnDef* c = def.column(QString::fromLatin1(column));
        if (!columnNames(env.db, def.name).contains(c->name, Qt::CaseInsensitive))
            throw DbError(QStringLiteral("no such column: %1").arg(c->name));
        if (affinityOf(c->typeBefore) != affinityOf(c->type))
            rebuildTable(env.db, def, env.version);
    };
}

void setTitle(const StepEnv& env) {
    const bool pelbrook = env.paths.programFile.contains(QLatin1String("Pelbrook"));
    exec(env.db, pelbrook ? QStringLiteral("UPDATE dSysCfg SET SoftTitle='Quillow'")
                          : QStringLiteral("UPDATE dSysCfg SET SoftTitle='Tavenor'"));
}

void seedDebitAndCreditLists(const StepEnv& env) {
    for (const QString& list : {QStringLiteral("FinaDebit"), QStringLiteral("FinaCredit")}) {
        int recNo = 0;
        for (const QString& text : starterPickList(list))
            exec(env.db, QStringLiteral("INSERT INTO dDefInfo(DefType, RecNo, DefText) VALUES(?, ?, ?)"),
                 {list, ++recNo, text});
    }
}

// Siblings numbered from 1 in the order the older program showed them (names by their
// reading, as a Chinese system sorts them).
void renumberSiblings(const StepEnv& env) {
    exec(env.db, QStringLiteral(
                     "UPDATE dGoodsType SET RecNo = r.n FROM (SELECT ID, row_number() OVER ("
                     " PARTITION BY coalesce(pGoodsTypeNo, '')"
                     " ORDER BY [Level], GoodsTypeName COLLATE PINYIN, ID"
                     ") AS n FROM dGoodsType) AS r WHERE dGoodsType.ID = r.ID"));
    // Items whose parent is gone become top-level items.
    exec(env.db, QStringLiteral(
                     "UPDATE dFinaItemInfo SET FinaItemGroup = 0, FinaItemLevel = 1 WHERE NOT EXISTS "
                     "(SELECT 1 FROM dFinaItemInfo b WHERE dFinaItemInfo.FinaItemGroup = b.FinaItemID)"));
    exec(env.db, QStringLiteral(
                     "UPDATE dFinaItemInfo SET RecNo = r.n FROM (SELECT ID, row_number() OVER ("
                     " PARTITION BY coalesce(FinaItemGroup, 0) ORDER BY FinaItemLevel, ID"
                     ") AS n FROM dFinaItemInfo) AS r WHERE dFinaItemInfo.ID = r.ID"));
}

// Account numbers go on from 1001, clear of the counterparts 101 and 102 — and never back
// below a number already handed out.
void moveAccountCounter(const StepEnv& env) {
    exec(env.db, QStringLiteral(
                     "UPDATE dIDInfo SET IDValue = max(1000, coalesce(IDValue, 0), "
                     "(SELECT coalesce(max(FinaID), 0) FROM dFinaInfo)) WHERE IDType = 'FinaID'"));
}

void rebuildBalances(const StepEnv& env) { ledger::RecalcAllBal(env.db); }

// Automatic copies that older programs kept beside the books move to the safety folder.
void moveOldAutomaticCopies(const StepEnv& env) {
    const QDir source(env.paths.booksFolder + QStringLiteral("autobackup"));
    if (!source.exists())
        return;
    const QString target = env.paths.autoBackupFolder();
    QDir().mkpath(target);
    for (const QString& name : source.entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name)) {
        QFile::remove(target + name);
        QFile::copy(source.filePath(name), target + name);
    }
}

void resyncItemCounter(const StepEnv& env) {
    const QVariant maxId = scalar(env.db, QStringLiteral("SELECT max(FinaItemID) FROM dFinaItemInfo"));
    const int changed = exec(env.db,
                             QStringLiteral("UPDATE dIDInfo SET IDValue = ? WHERE IDType = 'FinaItemID'"),
                             {maxId})
                            .numRowsAffected();
    if (changed == 0)
        exec(env.db, QStringLiteral("INSERT INTO dIDInfo(IDType, IDValue) VALUES('FinaItemID', ?)"),
             {maxId});
}

const std::vector<Step>& steps() {
    static const std::vector<Step> all = {
        {1100,
         {addColumns("dSysCfg", {"AppVer", "SoftTitle"}), addColumns("dCustInfo", {"IsDel"}),
          setTitle, [](const StepEnv& env) { exec(env.db, finaDetailViewSql(env.version)); },
          createTable("tLogInfo"), addColumns("dPlanInfo", {"BeginDate", "EndDate"}),
          createTable("dTopicInfo")}},
        {1200,
         {addColumns("dSysCfg", {"UserName"}), sql("UPDATE dSysCfg SET UserName=' '"),
          sql("DELETE FROM dFinaItemInfo WHERE FinaItemID=0"), createTable("tHeartInfo"),
          addColumns("tSpeciBusi", {"OccurBal2"}), sql("UPDATE tSpeciBusi SET OccurBal2 = OccurBal"),
          createTable("dCurInfo"), [](const StepEnv& env) { insertSeedCurrencies(env.db); },
          addColumns("tFinaBatch", {"CurType"}), sql("UPDATE tFinaBatch SET CurType=0"),
          sql("DROP VIEW vFinaDetail"),
          [](const StepEnv& env) { exec(env.db, finaDetailViewSql(env.version)); },
          // Old bank-like accounts become bank accounts; old debts split by the sign of their
          // balance into receivables and payables.
          sql("UPDATE dFinaInfo SET FinaTypeID=2 WHERE FinaTypeID=4"),
          sql("UPDATE dFinaInfo SET FinaTypeID=31 WHERE FinaTypeID=3 AND CurBal>=0"),
          sql("UPDATE dFinaInfo SET FinaTypeID=32 WHERE FinaTypeID=3 AND CurBal<0"),
          addColumns("dFinaInfo", {"Status"}), sql("UPDATE dFinaInfo SET Status=0"),
          sql("UPDATE dFinaType SET FinaTypeID=31, FinaTypeName='应收款' WHERE FinaTypeID=3"),
          sql("UPDATE dFinaType SET FinaTypeID=32, FinaTypeName='应付款' WHERE FinaTypeID=4"),
          sql("INSERT INTO dFinaType(FinaTypeID, FinaTypeName) VALUES(4, '资产')"),
          sql("DELETE FROM dDefInfo WHERE DefType = 'FinaDebit' OR DefType = 'FinaStock'"),
          seedDebitAndCreditLists, createTable("dFinaSave"),
          addColumns("dStockInfo", {"StockType", "StockDate", "StockMemo", "StockProfit",
                                    "StockSafe", "StockGetMoney", "CurType"}),
          alterColumn("dStockInfo", "CurNum"), alterColumn("tStockDetail", "OccurNum"),
          alterColumn("tStockDetail", "CurNum"),
          sql("UPDATE dStockInfo SET StockType='股票', StockDate='2009-09-01 00:00:00', "
              "StockProfit='高', StockSafe='高', StockGetMoney=0, CurType=0"),
          createTable("dPropInfo"), createTable("dLifeInfo")}},
        {1300, {sql("UPDATE dFinaInfo SET Status=0 WHERE Status IS NULL")}},
        {1500, {createTable("dFinaTimer")}},
        {1530,
         {createTable("dGoodsType"), createTable("dGoodsInfo"), createTable("dGoodsStock"),
          createTable("tGoodsBatch"), createTable("tGoodsDetail"),
          sql("UPDATE dFinaItemInfo SET FinaItemType=1 WHERE FinaItemType=3"),
          addColumns("tFinaBatch", {"GoodsBatchID"})}},
        {1542,
         {addColumns("tFinaBatch", {"Status"}), sql("UPDATE tFinaBatch SET Status=0, GoodsBatchID=0"),
          createTable("dImageInfo"), createTable("dUserCfg"),
          addColumns("dCustInfo", {"CustBirth", "ImgID", "P1", "P2", "P3", "P4", "P5"}),
          sql("UPDATE dCustInfo SET CustBirth='1980-01-01 00:00:00', ImgID=0")}},
        {1551,
         {addColumns("dGoodsType", {"RecNo"}), sql("UPDATE dGoodsType SET RecNo=0"),
          renumberSiblings}},
        {1552,
         {sql("DELETE FROM dFinaItemInfo WHERE FinaItemID=0"), alterColumn("dSysCfg", "AppVer"),
          moveAccountCounter, [](const StepEnv& env) { insertCounterpartAccounts(env.db); },
          rebuildBalances}},
        {1560, {createTable("dWarnInfo"), moveOldAutomaticCopies}},
        {1570, {createTable("tGroupMail"), resyncItemCounter}},
        {1572, {alterColumn("tFinaDetail", "MyMemo")}},
    };
    return all;
}

} // namespace

const QList<int>& upgradeSteps() {
    static const QList<int> thresholds = [] {
        QList<int> t;
        for (const Step& s : steps())
            t << s.threshold;
        return t;
    }();
    return thresholds;
}

UpgradeReport upgradeSchema(const QSqlDatabase& db, const AppPaths& paths,
                            const UpgradeObserver& observer) {
    UpgradeReport report;
    const QString text = readSysConfig(db).sqlVer;
    bool ok = false;
    report.fileVersion = versionFromText(text, &ok);
    if (!ok) {
        report.outcome = UpgradeOutcome::UnreadableVersion;
        report.message = QStringLiteral("数据文件的版本号“%1”无法识别。为了不损坏您的数据，"
                                        "软件不能打开这个文件。")
                             .arg(text);
        return report;
    }
    if (report.fileVersion == kSchemaVersion)
        return report;
    if (report.fileVersion > kSchemaVersion) {
        report.outcome = UpgradeOutcome::NewerFile;
        report.message = kMsgNewerFile;
        return report;
    }

    report.outcome = UpgradeOutcome::Upgraded;
    if (observer.started)
        observer.started();
    for (const Step& step : steps()) {
        if (report.fileVersion >= step.threshold)
            continue;
        const StepEnv env{db, paths, step.threshold};
        try {
            Transaction tx(db);
            for (const Op& op : step.ops)
                op(env);
            tx.commit();
            report.stepsDone << step.threshold;
        } catch (const DbError&) {
            report.stepsSkipped << step.threshold;
        }
        if (observer.betweenSteps)
            observer.betweenSteps();
    }
    exec(db, QStringLiteral("UPDATE dSysCfg SET SqlVer = ?"), {QString::fromLatin1(kSchemaVersionText)});
    return report;
}

} // namespace tavenor::app
