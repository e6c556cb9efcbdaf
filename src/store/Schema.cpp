/*
 * Declares every table and index of the data file as data, tagged with the schema version each
 * table, column or type change belongs to, and turns those declarations into SQL. createSchema()
 * builds a file exactly as it looked at a given version; ensureIndexes() adds indexes whose
 * columns exist; missingSchemaParts() compares a file with the newest definition. Versions are
 * integers such as 1200, read from the SqlVer text by versionFromText(). The definitions are built
 * once into static vectors, and pointers from findTable() and column() point into them.
 */
#include "Schema.h"

#include "Database.h"

#include <QSqlQuery>
#include <cmath>

namespace tavenor::store {

namespace {

using T = ColumnType;

// The Counter type makes columnDefinitionSql() write this column as the auto-incrementing primary
// key.
ColumnDef id() {
    ColumnDef c;
    c.name = QStringLiteral("ID");
    c.type = T::Counter;
    return c;
}
// A column with no width and no default; since defaults to the oldest version, so the column
// exists in every version.
ColumnDef col(const char* name, ColumnType type, int since = kOldestSchemaVersion) {
    return {QString::fromLatin1(name), type, 0, QString(), since};
}
// The width becomes VARCHAR(width) in SQL and is what columnWidth() reports.
ColumnDef text(const char* name, int width, int since = kOldestSchemaVersion) {
    return {QString::fromLatin1(name), T::Text, width, QString(), since};
}
// The SQL is pasted verbatim after DEFAULT, so a text default carries its own quotes, as in "' '".
ColumnDef withDefault(ColumnDef c, const char* sql) {
    c.defaultSql = QString::fromUtf8(sql);
    return c;
}
// Marks a column whose type or width differs in files older than version in. For example, AppVer
// exists from 1100 and is VARCHAR(20) up to 1551 and VARCHAR(50) from 1552.
ColumnDef changed(ColumnDef c, int in, ColumnType before, int widthBefore = 0) {
    c.changedIn = in;
    c.typeBefore = before;
    c.widthBefore = widthBefore;
    return c;
}

// The moment a row is made, in the stored text form. Only built-in functions appear in
// defaults, so a plain copy of the file works in any SQLite tool.
constexpr char kNow[] = "(strftime('%Y-%m-%d %H:%M:%S','now','localtime'))";

// Each entry is {name, since, columns}. The push order is the order createSchema() creates tables
// and missingSchemaParts() reports them, and the column order is the CREATE TABLE order.
std::vector<TableDef> buildTables() {
    std::vector<TableDef> t;
    // A. System and configuration
    t.push_back({QStringLiteral("dSysCfg"), 1000,
                 {text("LoginPwd", 128), withDefault(col("PwdFoundEnabled", T::Bit), "0"),
                  text("PwdQuestion", 100), text("PwdAnswer", 128), text("UserName", 20, 1200),
                  text("SoftTitle", 50, 1100), text("SqlVer", 10),
                  changed(text("AppVer", 50, 1100), 1552, T::Text, 20),
                  col("BusiDate", T::DateTime)}});
    // Tables tagged with a later version, like this one at 1542, are skipped by createTableSql()
    // for older versions.
    t.push_back({QStringLiteral("dUserCfg"), 1542,
                 {id(), text("CfgGroup", 20), text("CfgItem", 20), col("CfgText", T::Memo)}});
    t.push_back({QStringLiteral("dIDInfo"), 1000, {text("IDType", 20), col("IDValue", T::Integer)}});
    t.push_back({QStringLiteral("dDefInfo"), 1000,
                 {text("DefType", 20), col("RecNo", T::Integer), text("DefText", 255)}});
    t.push_back({QStringLiteral("dImageInfo"), 1542,
                 {id(), col("ImgID", T::Integer), text("ImgGroup", 10), col("ImgDB", T::Image)}});
    // B. Ledger
    t.push_back({QStringLiteral("dFinaType"), 1000,
                 {col("FinaTypeID", T::Integer), text("FinaTypeName", 20)}});
    // Status is added in 1200; older files lack it.
    t.push_back({QStringLiteral("dFinaInfo"), 1000,
                 {id(), col("FinaID", T::Integer), col("FinaTypeID", T::Integer),
                  col("FinaNo", T::Integer), text("FinaName", 50), col("CurType", T::Integer),
                  col("CurBal", T::Currency), col("BankID", T::Integer),
                  col("BankLogin", T::Memo), withDefault(col("IsUpdate", T::Bit), "0"),
                  col("Status", T::Integer, 1200)}});
    // From 1200 the vFinaDetail view joins tFinaBatch to this table on CurType and multiplies by
    // CurRate, whose default is 1.
    t.push_back({QStringLiteral("dCurInfo"), 1200,
                 {id(), withDefault(col("CurType", T::Integer), "0"),
                  withDefault(text("CurTypeName", 10), "' '"),
                  withDefault(col("CurRate", T::Double), "1")}});
    t.push_back({QStringLiteral("dFinaItemInfo"), 1000,
                 {id(), col("FinaItemID", T::Integer), col("FinaItemType", T::Integer),
                  col("FinaItemGroup", T::Integer), text("FinaItemName", 50),
                  col("FinaItemLevel", T::Integer), col("RecNo", T::Integer),
                  withDefault(col("IsDel", T::Bit), "0")}});
    // CurType, GoodsBatchID and Status join this table in 1200, 1530 and 1542, each declared with
    // default 0.
    t.push_back({QStringLiteral("tFinaBatch"), 1000,
                 {id(), col("BatchNo", T::Integer), col("OccurDate", T::DateTime),
                  col("BusiDate", T::DateTime), col("FinaID", T::Integer),
                  col("FinaItemType", T::Integer), text("BatchName", 50),
                  col("OccurBal", T::Currency), col("CurBal", T::Currency),
                  col("MyMemo", T::Memo), col("SpeciID", T::Integer),
                  withDefault(col("CurType", T::Integer, 1200), "0"),
                  withDefault(col("GoodsBatchID", T::Integer, 1530), "0"),
                  withDefault(col("Status", T::Integer, 1542), "0")}});
    // MyMemo is VARCHAR(100) before 1572 and TEXT from 1572 on.
    t.push_back({QStringLiteral("tFinaDetail"), 1000,
                 {id(), col("RecNo", T::Integer), col("BatchNo", T::Integer),
                  col("FinaItemID", T::Integer), col("OccurBal", T::Currency),
                  changed(col("MyMemo", T::Memo), 1572, T::Text, 100)}});
    // OccurBal2 is added in 1200 with default 0.
    t.push_back({QStringLiteral("tSpeciBusi"), 1000,
                 {col("SpeciID", T::Integer), col("BusiProp", T::Integer),
                  col("BusiDate", T::DateTime), col("FinaID", T::Integer),
                  col("FinaID2", T::Integer), col("OccurBal", T::Currency),
                  withDefault(col("OccurBal2", T::Double, 1200), "0"), col("MyMemo", T::Memo)}});
    t.push_back({QStringLiteral("tFinaBal"), 1000,
                 {col("FinaID", T::Integer), col("BeginDate", T::DateTime),
                  col("BeginBal", T::Currency), col("EndDate", T::DateTime),
                  col("EndBal", T::Currency)}});
    t.push_back({QStringLiteral("dFinaTimer"), 1500,
                 {id(), col("FinaID", T::Integer), col("FinaItemType", T::Integer),
                  col("FinaItemID", T::Integer), col("OccurBal", T::Double),
                  col("BusiType", T::Integer), col("P1", T::Integer), col("P2", T::Integer),
                  col("P3", T::DateTime), col("MyMemo", T::Memo), col("LastDate", T::DateTime),
                  col("CurStatus", T::Integer)}});
    // C. Trade
    t.push_back({QStringLiteral("dGoodsType"), 1530,
                 {id(), text("GoodsTypeNo", 50), text("GoodsTypeName", 50),
                  text("pGoodsTypeNo", 50), withDefault(col("Level", T::Integer), "0"),
                  withDefault(text("Remark", 50), "''"), col("RecNo", T::Integer, 1551)}});
    t.push_back({QStringLiteral("dGoodsInfo"), 1530,
                 {id(), text("GoodsNo", 10), text("GoodsName", 50), text("CodePY", 50),
                  text("Place", 50), text("Specifi", 50), text("Unit", 10), text("Unit2", 10),
                  col("UnitTran", T::Double), text("TypeNo", 50), text("Barcode", 50),
                  text("GoodsLevel", 10), text("Material", 20), text("Color", 10),
                  withDefault(col("Weight", T::Double), "0"), text("CorpNo", 10),
                  text("SupplyName", 50), withDefault(col("PriceInRef", T::Currency), "0"),
                  withDefault(col("PriceOutRef", T::Currency), "0"),
                  withDefault(col("PriceOutBatchRef", T::Currency), "0"),
                  withDefault(col("PriceOutMemberRef", T::Currency), "0"),
                  col("Remark", T::Memo), col("GoodsID", T::Integer)}});
    t.push_back({QStringLiteral("dGoodsStock"), 1530,
                 {id(), withDefault(col("Num", T::Double), "0"),
                  withDefault(col("NumInAll", T::Double), "0"),
                  withDefault(col("NumOutAll", T::Double), "0"),
                  withDefault(col("PriceInNew", T::Currency), "0"),
                  withDefault(col("PriceOutNew", T::Currency), "0"),
                  withDefault(col("AmtInAll", T::Currency), "0"),
                  withDefault(col("AmtOutAll", T::Currency), "0"),
                  withDefault(col("PriceCompute", T::Currency), "0"), text("StallNo", 50),
                  col("GoodsID", T::Integer), withDefault(col("SaleProfit", T::Double), "0")}});
    // OccurDate fills in with the local time of insertion when a row gives none.
    t.push_back({QStringLiteral("tGoodsBatch"), 1530,
                 {id(), col("GoodsBatchID", T::Integer), text("BatchName", 50),
                  col("BusiDate", T::DateTime), col("FinaItemType", T::Integer),
                  col("GoodsBal", T::Currency), col("OccurBal", T::Currency),
                  col("MyMemo", T::Memo), withDefault(col("OccurDate", T::DateTime), kNow),
                  col("FinaID", T::Integer), col("CurType", T::Integer),
                  col("CorpFinaID", T::Integer)}});
    t.push_back({QStringLiteral("tGoodsDetail"), 1530,
                 {id(), col("GoodsBatchID", T::Integer), col("GoodsID", T::Integer),
                  col("OccurNum", T::Double), col("Price", T::Currency),
                  col("Discount", T::Double), col("Amt", T::Currency), col("RecNo", T::Integer)}});
    // D. Investments and assets
    t.push_back({QStringLiteral("dStock"), 1000,
                 {id(), text("StockMarket", 2), text("StockType", 8), text("StockNo", 6),
                  text("StockName", 8)}});
    // CurNum is INTEGER before 1200 and DOUBLE from 1200; the other columns tagged 1200 are absent
    // before then.
    t.push_back({QStringLiteral("dStockInfo"), 1000,
                 {id(), text("StockNo", 6), text("StockName", 10), col("Cost", T::Currency),
                  changed(col("CurNum", T::Double), 1200, T::Integer),
                  text("StockType", 10, 1200), col("StockDate", T::DateTime, 1200),
                  col("StockMemo", T::Memo, 1200), text("StockProfit", 10, 1200),
                  text("StockSafe", 10, 1200), col("StockGetMoney", T::Double, 1200),
                  col("CurType", T::Integer, 1200)}});
    // OccurNum and CurNum were whole numbers before 1200 and take fractions from 1200.
    t.push_back({QStringLiteral("tStockDetail"), 1000,
                 {id(), col("RecNo", T::Integer), col("BatchNo", T::Integer), text("StockNo", 6),
                  text("StockName", 10), changed(col("OccurNum", T::Double), 1200, T::Integer),
                  changed(col("CurNum", T::Double), 1200, T::Integer), col("Price", T::Currency),
                  col("Amt", T::Currency), col("Fare", T::Currency)}});
    // SaveRate is the yearly rate as a fraction (0.0171 for 1.71 %), shown and typed in percent.
    t.push_back({QStringLiteral("dFinaSave"), 1200,
                 {id(), withDefault(col("FinaID", T::Integer), "0"),
                  withDefault(col("CurType", T::Integer), "0"), text("SaveType", 6),
                  text("SaveName", 20), col("SaveRate", T::Double), col("SaveAmt", T::Currency),
                  col("SaveBeginDate", T::DateTime), col("SaveMemo", T::Memo)}});
    t.push_back({QStringLiteral("dPropInfo"), 1200,
                 {id(), text("PropType", 10), text("PropName", 50),
                  col("PropBuyDate", T::DateTime), col("PropBuyAmt", T::Currency),
                  text("PropStatus", 10), col("PropNowAmt", T::Currency), text("PropStep", 50),
                  col("PropMemo", T::Memo)}});
    t.push_back({QStringLiteral("dLifeInfo"), 1200,
                 {id(), col("Age", T::Integer), col("BeginDate", T::DateTime),
                  col("EndDate", T::DateTime), text("HomeArea", 20), text("HomePos", 20),
                  col("HomeMark", T::Memo), text("WorkArea", 20), text("WorkPos", 20),
                  col("WorkMark", T::Memo), text("CommPos", 20), col("CommMark", T::Memo),
                  col("MyMoney", T::Double), col("MyOwner", T::Memo), col("MyWish", T::Memo),
                  col("MyMemo", T::Memo)}});
    // E. Organizer
    t.push_back({QStringLiteral("tLogInfo"), 1100,
                 {id(), withDefault(col("LogType", T::Integer), "0"),
                  withDefault(col("LogDate", T::DateTime), kNow), col("LogText", T::Memo),
                  col("LogText2", T::Memo)}});
    t.push_back({QStringLiteral("dWarnInfo"), 1560,
                 {id(), col("WarnDate", T::DateTime), col("WarnEndDate", T::DateTime),
                  text("WarnTitle", 150), col("WarnContent", T::Memo), col("WarnType", T::Integer),
                  col("TaskType", T::Integer), text("TaskName", 250), col("TaskPara", T::Memo),
                  col("PreTime", T::Integer), text("PreUnit", 10), col("InterTime", T::Integer),
                  text("InterUnit", 10), col("FreqType", T::Integer),
                  col("FreqWeekTime", T::Integer), col("FreqMonthTime", T::Integer),
                  col("State", T::Integer), withDefault(col("IsWarn", T::Bit), "0")}});
    // IsDel arrives in 1100; CustBirth, ImgID and P1 to P5 arrive in 1542.
    t.push_back({QStringLiteral("dCustInfo"), 1000,
                 {id(), text("CustType", 10), text("CustAlias", 20), text("CustName", 20),
                  text("Sex", 2), text("Tel", 50), text("CustCorp", 50), text("EMAIL", 50),
                  text("QQ", 20), text("Address", 50), col("MyMemo", T::Memo),
                  withDefault(col("IsDel", T::Bit, 1100), "0"),
                  col("CustBirth", T::DateTime, 1542), col("ImgID", T::Integer, 1542),
                  col("P1", T::Memo, 1542), col("P2", T::Memo, 1542), col("P3", T::Memo, 1542),
                  col("P4", T::Memo, 1542), col("P5", T::Memo, 1542)}});
    t.push_back({QStringLiteral("dWebInfo"), 1000,
                 {id(), text("WebType", 10), text("WebName", 20), col("WebUrl", T::Memo),
                  text("LoginUser", 20), text("LoginPwd", 20), col("MyMemo", T::Memo)}});
    t.push_back({QStringLiteral("dTopicInfo"), 1100,
                 {id(), withDefault(text("TopicType", 30), "' '"),
                  withDefault(text("TopicName", 100), "' '"), col("TopicText", T::Memo)}});
    // BeginDate and EndDate arrive in 1100 and default to the local time of insertion.
    t.push_back({QStringLiteral("dPlanInfo"), 1000,
                 {id(), col("OccurDate", T::DateTime), text("PlanName", 50),
                  col("PlanText", T::Memo), text("Status", 8),
                  withDefault(col("BeginDate", T::DateTime, 1100), kNow),
                  withDefault(col("EndDate", T::DateTime, 1100), kNow)}});
    t.push_back({QStringLiteral("tHeartInfo"), 1200,
                 {id(), withDefault(text("HeartType", 10), "' '"),
                  withDefault(col("HeartDate", T::DateTime), kNow), col("HeartText", T::Memo),
                  col("HeartText2", T::Memo)}});
    t.push_back({QStringLiteral("tGroupMail"), 1570,
                 {id(), text("MailServer", 20), text("LoginUser", 30), text("LoginPwd", 20),
                  text("MailSender", 50), col("MailRecver", T::Memo), text("MailTopic", 150),
                  col("MailContent", T::Memo), col("MailStatus", T::Memo),
                  col("OccurDate", T::DateTime)}});
    // F. Work tables
    t.push_back({QStringLiteral("tmpStatBal"), 1000,
                 {id(), col("BusiDate", T::DateTime), col("CurBal", T::Double)}});
    return t;
}

// Each index is named from its table and columns, for example ix_tFinaBatch_FinaID_BusiDate_ID, so
// names stay distinct as long as no table repeats a column list.
std::vector<IndexDef> buildIndexes() {
    auto ix = [](const char* table, std::initializer_list<const char*> cols) {
        IndexDef d;
        d.table = QString::fromLatin1(table);
        d.name = QStringLiteral("ix_") + d.table;
        for (const char* c : cols) {
            d.columns << QString::fromLatin1(c);
            d.name += QLatin1Char('_') + QString::fromLatin1(c);
        }
        return d;
    };
    return {
        // Running balances walk an account in (BusiDate, ID) order.
        ix("tFinaBatch", {"FinaID", "BusiDate", "ID"}),
        ix("tFinaBatch", {"BatchNo"}),
        ix("tFinaBatch", {"SpeciID"}),
        ix("tFinaBatch", {"GoodsBatchID"}),
        ix("tFinaBatch", {"BusiDate"}),
        ix("tFinaBatch", {"OccurDate"}),
        ix("tFinaDetail", {"BatchNo"}),
        ix("tFinaDetail", {"FinaItemID"}),
        ix("dFinaInfo", {"FinaID"}),
        ix("dFinaItemInfo", {"FinaItemID"}),
        ix("dFinaItemInfo", {"FinaItemGroup", "RecNo"}),
        ix("dIDInfo", {"IDType"}),
        ix("dDefInfo", {"DefType", "RecNo"}),
        ix("dUserCfg", {"CfgGroup", "CfgItem"}),
        ix("dImageInfo", {"ImgGroup"}),
        ix("dImageInfo", {"ImgID"}),
        ix("dCurInfo", {"CurType"}),
        ix("tSpeciBusi", {"SpeciID"}),
        ix("tFinaBal", {"FinaID", "EndDate"}),
        ix("dFinaTimer", {"FinaID"}),
        ix("dGoodsType", {"GoodsTypeNo"}),
        ix("dGoodsType", {"pGoodsTypeNo", "RecNo"}),
        ix("dGoodsInfo", {"GoodsID"}),
        ix("dGoodsInfo", {"GoodsNo"}),
        ix("dGoodsInfo", {"Barcode"}),
        ix("dGoodsInfo", {"TypeNo"}),
        ix("dGoodsStock", {"GoodsID"}),
        ix("tGoodsBatch", {"GoodsBatchID"}),
        ix("tGoodsBatch", {"BusiDate"}),
        ix("tGoodsDetail", {"GoodsBatchID"}),
        ix("tGoodsDetail", {"GoodsID"}),
        ix("tStockDetail", {"BatchNo"}),
        ix("dStockInfo", {"StockNo"}),
        ix("dCustInfo", {"CustName"}),
        ix("dWarnInfo", {"WarnDate"}),
        ix("tLogInfo", {"LogDate"}),
    };
}

// Maps a column type to its declared SQL type. SQLite takes column affinity from the declared
// name: DOUBLE and CURRENCY REAL get REAL, DATETIME and BIT get NUMERIC, BLOB gets none. NOCASE
// makes comparisons and sorting of text ignore ASCII case.
QString typeSql(ColumnType type, int width) {
    switch (type) {
    case T::Counter: return QStringLiteral("INTEGER");
    // Counter columns never reach here through columnDefinitionSql(), which writes them itself.
    case T::Integer: return QStringLiteral("INTEGER");
    // REAL affinity keeps whole amounts real too, so no division in a report truncates.
    case T::Currency: return QStringLiteral("CURRENCY REAL");
    case T::Double: return QStringLiteral("DOUBLE");
    case T::DateTime: return QStringLiteral("DATETIME");
    case T::Text: return QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(width);
    case T::Memo: return QStringLiteral("TEXT COLLATE NOCASE"); // "MEMO" would take numeric affinity
    case T::Bit: return QStringLiteral("BIT");
    case T::Image: return QStringLiteral("BLOB");
    }
    // Reached only for a value outside the enumerators; the empty text leaves the column untyped.
    return {};
}

} // namespace

// Case-insensitive lookup returning the first match, or null when the table has no such column.
const ColumnDef* TableDef::column(const QString& wanted) const {
    for (const ColumnDef& c : columns)
        if (c.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Built on first use and never changed afterwards, so pointers into it stay valid for the life of
// the program.
const std::vector<TableDef>& schemaTables() {
    static const std::vector<TableDef> tables = buildTables();
    return tables;
}

const std::vector<IndexDef>& schemaIndexes() {
    static const std::vector<IndexDef> indexes = buildIndexes();
    return indexes;
}

// Case-insensitive; null for a name not in the schema.
const TableDef* findTable(const QString& name) {
    for (const TableDef& t : schemaTables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Returns 0 for an unknown table or column and for any non-Text column; ("dGoodsInfo", "goodsno")
// gives 10.
int columnWidth(const QString& table, const QString& column) {
    const TableDef* t = findTable(table);
    const ColumnDef* c = t ? t->column(column) : nullptr;
    return c && c->type == T::Text ? c->width : 0;
}

// Writes one column as it was at the given version. Example: tFinaDetail.MyMemo at 1500 falls
// before its change in 1572 and becomes "MyMemo VARCHAR(100) COLLATE NOCASE"; at 1572 it becomes
// "MyMemo TEXT COLLATE NOCASE". A changedIn of 0 means the type never changed.
QString columnDefinitionSql(const TableDef& table, const ColumnDef& c, int version) {
    if (c.type == T::Counter) // identifiers are never handed out twice, as with Jet's COUNTER
        return QStringLiteral("%1 INTEGER CONSTRAINT PK_%2DefLevel26 PRIMARY KEY AUTOINCREMENT")
            .arg(c.name, table.name);
    const bool before = c.changedIn != 0 && version < c.changedIn;
    QString def = QStringLiteral("%1 %2").arg(
        c.name, typeSql(before ? c.typeBefore : c.type, before ? c.widthBefore : c.width));
    if (!c.defaultSql.isEmpty())
        def += QStringLiteral(" DEFAULT ") + c.defaultSql;
    return def;
}

// Returns empty when the table is newer than version and leaves out columns newer than it.
// extraColumns are appended as given, and asName creates the same definition under another name;
// dSysCfg at 1100 yields eight columns, without UserName.
QString createTableSql(const TableDef& table, int version, const QStringList& extraColumns,
                       const QString& asName) {
    if (version < table.since)
        return {};
    QStringList parts;
    for (const ColumnDef& c : table.columns)
        if (version >= c.since)
            parts << columnDefinitionSql(table, c, version);
    parts << extraColumns;
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(asName.isEmpty() ? table.name : asName, parts.join(QStringLiteral(", ")));
}

// No view before 1100. From 1100 to 1199 it joins batches and details; from 1200 it also joins
// dCurInfo for OccurBalTran, so a batch whose CurType has no dCurInfo row drops out of the view.
QString finaDetailViewSql(int version) {
    if (version < 1100)
        return {};
    if (version < 1200)
        return QStringLiteral(
            "CREATE VIEW vFinaDetail AS SELECT a.BatchName, BusiDate, FinaItemType, FinaID, "
            "CurBal, b.* FROM tFinaBatch AS a INNER JOIN tFinaDetail AS b ON a.BatchNo=b.BatchNo");
    return QStringLiteral(
        "CREATE VIEW vFinaDetail AS SELECT a.BatchName, BusiDate, FinaItemType, FinaID, CurBal, "
        "a.CurType, b.OccurBal*c.CurRate AS OccurBalTran, b.* FROM ((tFinaBatch AS a INNER JOIN "
        "tFinaDetail AS b ON a.BatchNo=b.BatchNo) INNER JOIN dCurInfo c ON a.CurType=c.CurType)");
}

// Creates every table the version has, then the view, in one transaction; indexes are left to
// ensureIndexes().
void createSchema(const QSqlDatabase& db, int version) {
    Transaction tx(db);
    for (const TableDef& t : schemaTables()) {
        const QString sql = createTableSql(t, version);
        if (!sql.isEmpty())
            exec(db, sql);
    }
    const QString view = finaDetailViewSql(version);
    if (!view.isEmpty())
        exec(db, view);
    tx.commit();
}

// An empty column list is taken as a missing table, and an index is made only when all its columns
// exist; IF NOT EXISTS makes repeat calls add only what is absent.
void ensureIndexes(const QSqlDatabase& db) {
    Transaction tx(db);
    for (const IndexDef& ix : schemaIndexes()) {
        const QStringList present = columnNames(db, ix.table);
        bool complete = !present.isEmpty();
        for (const QString& c : ix.columns)
            complete = complete && present.contains(c, Qt::CaseInsensitive);
        if (complete)
            exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2(%3)")
                         .arg(ix.name, ix.table, ix.columns.join(QLatin1Char(','))));
    }
    tx.commit();
}

// SqlVer is a decimal text scaled by 1000: "1.2" gives 1200 and "1.552" gives 1552, lround
// absorbing the tiny error of v * 1000. A non-number, zero, a negative value or anything from 1000
// up gives 0 with ok false.
int versionFromText(const QString& text, bool* ok) {
    bool parsed = false;
    const double v = text.trimmed().toDouble(&parsed);
    const bool good = parsed && std::isfinite(v) && v > 0 && v < 1000;
    if (ok)
        *ok = good;
    return good ? int(std::lround(v * 1000.0)) : 0;
}

// Nothing when dSysCfg is absent or its SqlVer text is not a valid version.
std::optional<int> storedSchemaVersion(const QSqlDatabase& db) {
    if (!tableExists(db, QStringLiteral("dSysCfg")))
        return std::nullopt;
    const QVariant v = scalar(db, QStringLiteral("SELECT SqlVer FROM dSysCfg LIMIT 1"));
    bool ok = false;
    const int version = versionFromText(v.toString(), &ok);
    return ok ? std::optional<int>(version) : std::nullopt;
}

// Checks against the newest definition regardless of since, so a file at an older version lists
// its newer tables and columns as missing. Each absent table is reported once, without its
// columns, and the view is checked last.
QStringList missingSchemaParts(const QSqlDatabase& db) {
    QStringList missing;
    for (const TableDef& t : schemaTables()) {
        const QStringList present = columnNames(db, t.name);
        if (present.isEmpty()) {
            missing << QStringLiteral("缺少表 %1").arg(t.name);
            continue;
        }
        for (const ColumnDef& c : t.columns)
            if (!present.contains(c.name, Qt::CaseInsensitive))
                missing << QStringLiteral("缺少列 %1.%2").arg(t.name, c.name);
    }
    if (!tableExists(db, QStringLiteral("vFinaDetail")))
        missing << QStringLiteral("缺少视图 vFinaDetail");
    return missing;
}

} // namespace tavenor::store
