#include "SchemaUpgrade.h"

#include "ledger/BalanceEngine.h"
#include "store/ConfigStore.h"
#include "store/DataFile.h"
#include "store/Database.h"
#include "store/Schema.h"
#include "store/Template.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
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

// A table remake that failed: unlike a statement that finds its work already done, this
// fails its step loudly and stops the upgrade.
class RebuildFailed : public DbError {
public:
    using DbError::DbError;
};

// ALTER TABLE … RENAME leaves the views that read a table as they are while this is on; it
// goes off again on every path out.
class LegacyAlterTable {
public:
    explicit LegacyAlterTable(const QSqlDatabase& db) : db_(db) {
        exec(db_, QStringLiteral("PRAGMA legacy_alter_table = ON"));
    }
    ~LegacyAlterTable() {
        try {
            exec(db_, QStringLiteral("PRAGMA legacy_alter_table = OFF"));
        } catch (const DbError&) {
        }
    }
    LegacyAlterTable(const LegacyAlterTable&) = delete;
    LegacyAlterTable& operator=(const LegacyAlterTable&) = delete;

private:
    const QSqlDatabase& db_;
};

// The declared type of a column this program does not know (an older program or another tool
// added it), as SQL that cannot be more than a type: a plain type name with an optional size
// stays as it is, anything else becomes the affinity the engine gave it, so the column keeps
// storing its values as before.
QString safeDeclaredType(const QString& declared) {
    static const QRegularExpression plain(QStringLiteral(
        "^[A-Za-z_][A-Za-z0-9_ ]*(\\(\\s*[+-]?[0-9]+\\s*(,\\s*[+-]?[0-9]+\\s*)?\\))?$"));
    const QString type = declared.trimmed();
    if (type.isEmpty() || plain.match(type).hasMatch())
        return type;
    const QString upper = type.toUpper();
    if (upper.contains(QLatin1String("INT")))
        return QStringLiteral("INTEGER");
    if (upper.contains(QLatin1String("CHAR")) || upper.contains(QLatin1String("CLOB")) ||
        upper.contains(QLatin1String("TEXT")))
        return QStringLiteral("TEXT");
    if (upper.contains(QLatin1String("BLOB")))
        return QStringLiteral("BLOB");
    if (upper.contains(QLatin1String("REAL")) || upper.contains(QLatin1String("FLOA")) ||
        upper.contains(QLatin1String("DOUB")))
        return QStringLiteral("REAL");
    return QStringLiteral("NUMERIC");
}

// Remakes a table in the shape it has at `version`, keeping every row and every column it
// holds (columns unknown to this program keep their declared type). Indexes are made again
// after the upgrade. Names read from the file enter the SQL text quoted.
void rebuildTable(const QSqlDatabase& db, const TableDef& table, int version) {
    try {
        const LegacyAlterTable legacy(db);
        const QString name = table.name;
        QStringList common;
        QStringList extras;
        QSqlQuery info =
            exec(db, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {name});
        while (info.next()) {
            const QString col = info.value(0).toString();
            const ColumnDef* known = table.column(col);
            if (known && version >= known->since) {
                common << quoteIdentifier(col);
            } else if (!known) {
                common << quoteIdentifier(col);
                extras << quoteIdentifier(col) + QLatin1Char(' ') + safeDeclaredType(info.value(1).toString());
            }
        }
        info.finish();
        const QString temp = name + QStringLiteral("__rebuild");
        const QVariant sequence =
            tableExists(db, QStringLiteral("sqlite_sequence"))
                ? scalar(db, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"), {name})
                : QVariant();
        exec(db, createTableSql(table, version, extras, temp));
        const QString cols = common.join(QStringLiteral(", "));
        exec(db, QStringLiteral("INSERT INTO ") + quoteIdentifier(temp) + QStringLiteral(" (") + cols +
                     QStringLiteral(") SELECT ") + cols + QStringLiteral(" FROM ") + quoteIdentifier(name));
        exec(db, QStringLiteral("DROP TABLE ") + quoteIdentifier(name));
        // The view that reads this table keeps its text: the name it refers to comes back.
        exec(db, QStringLiteral("ALTER TABLE ") + quoteIdentifier(temp) + QStringLiteral(" RENAME TO ") +
                     quoteIdentifier(name));
        if (sequence.isValid())
            exec(db, QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"),
                 {sequence, name});
    } catch (const RebuildFailed&) {
        throw;
    } catch (const DbError& e) {
        throw RebuildFailed(QStringLiteral("重建表 %1 失败：%2").arg(table.name, e.message()), e.nativeCode());
    }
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
            exec(env.db, QStringLiteral("ALTER TABLE ") + quoteIdentifier(def.name) +
                             QStringLiteral(" ADD COLUMN ") +
                             columnDefinitionSql(def, *def.column(n), env.version));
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

// The item counter follows the largest item number, but never goes back: numbers of purged
// items above it stay handed out.
void resyncItemCounter(const StepEnv& env) {
    const QVariant maxId = scalar(env.db, QStringLiteral("SELECT coalesce(max(FinaItemID), 0) FROM dFinaItemInfo"));
    const int changed = exec(env.db,
                             QStringLiteral("UPDATE dIDInfo SET IDValue = max(coalesce(IDValue, 0), ?) "
                                            "WHERE IDType = 'FinaItemID'"),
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

    // A copy of the file as it is, so a wrong transformation can be undone.
    report.safetyCopy = QFileInfo(paths.closingCopy()).absolutePath() +
                        QStringLiteral("/data_before_upgrade_%1_%2.dat")
                            .arg(QString::number(report.fileVersion),
                                 QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    try {
        copyDataFile(db.databaseName(), report.safetyCopy);
    } catch (const DbError& e) {
        report.outcome = UpgradeOutcome::NoSafetyCopy;
        report.message = QStringLiteral("升级数据之前，不能在安全文件夹中保存数据文件的副本（%1）。"
                                        "为了不冒丢失数据的险，软件没有升级数据，也不能打开它。"
                                        "请腾出磁盘空间后再启动。")
                             .arg(e.message());
        report.safetyCopy.clear();
        return report;
    }

    report.outcome = UpgradeOutcome::Upgraded;
    if (observer.started)
        observer.started();
    int reached = report.fileVersion; // every step up to here is done or found done
    QString stamp = QString::fromLatin1(kSchemaVersionText);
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
        } catch (const RebuildFailed& e) {
            // Undone whole; the file is stamped with the version it really has, so the next
            // start tries this step again, and the program does not run on a half-made schema.
            report.stepsFailed << step.threshold;
            report.outcome = UpgradeOutcome::StepFailed;
            report.message = QStringLiteral("数据升级没有完成：第 %1 步出错（%2）。这一步已经撤销，"
                                            "下次启动时会再试。升级前的数据副本保存在：%3")
                                 .arg(QString::number(step.threshold), e.message(),
                                      QDir::toNativeSeparators(report.safetyCopy));
            if (reached != report.fileVersion)
                stamp = QString::number(reached / 1000.0, 'f', 3);
            else
                stamp.clear();
            break;
        } catch (const DbError&) {
            report.stepsSkipped << step.threshold;
        }
        reached = step.threshold;
        if (observer.betweenSteps)
            observer.betweenSteps();
    }
    if (!stamp.isEmpty())
        exec(db, QStringLiteral("UPDATE dSysCfg SET SqlVer = ?"), {stamp});
    return report;
}

} // namespace tavenor::app
