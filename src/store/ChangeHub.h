#pragma once
// The change hub: the one place that knows what the books changed.
//
// Writers do not announce their changes one by one. The hub watches the connection it is
// attached to (SQLite's update, commit and rollback hooks): every row a committed transaction
// inserted, updated or deleted is noted by kind of data and key, and once per turn of the event
// loop the hub emits changed() with everything committed since. A rolled-back unit reports
// nothing. A view subscribes once to the kinds it shows and reloads on changed(); a window never
// posts its own refresh. What the hooks cannot see (a file replaced by a restore, a truncated
// table) is reported with report().
//
// Rows are named by their rowid, which is the ID counter of every table of the schema (BatchNo,
// FinaID and the like are not rowids: a view that needs those reloads by kind).

#include <QAnyStringView>
#include <QFlags>
#include <functional>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>

namespace tavenor::store {

enum class DataKind : quint32 {
    Batches = 1u << 0,      // tFinaBatch, tFinaDetail, tSpeciBusi: postings of any kind
    Accounts = 1u << 1,     // dFinaInfo (balances included), dFinaType, tFinaBal
    Items = 1u << 2,        // dFinaItemInfo
    Currencies = 1u << 3,   // dCurInfo
    Schedules = 1u << 4,    // dFinaTimer
    Goods = 1u << 5,        // dGoodsType, dGoodsInfo, dGoodsStock
    Bills = 1u << 6,        // tGoodsBatch, tGoodsDetail
    Securities = 1u << 7,   // dStock, dStockInfo, tStockDetail
    Savings = 1u << 8,      // dFinaSave, dPropInfo, dLifeInfo
    Contacts = 1u << 9,     // dCustInfo, tGroupMail
    Diary = 1u << 10,       // tLogInfo
    Reminders = 1u << 11,   // dWarnInfo
    Notes = 1u << 12,       // dTopicInfo, dWebInfo, dPlanInfo, tHeartInfo
    Lists = 1u << 13,       // dDefInfo, dIDInfo: pick-lists and counters
    Settings = 1u << 14,    // dSysCfg, dUserCfg
    Pictures = 1u << 15,    // dImageInfo
    Other = 1u << 30,       // a table the hub does not know
};
Q_DECLARE_FLAGS(DataKinds, DataKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(DataKinds)

// Every kind: a restored or reopened file.
inline constexpr DataKinds kAllData = DataKinds::fromInt(0xFFFFFFFFu);

// The kind of a table's rows; Other for a table the hub does not know.
DataKind kindOfTable(QAnyStringView table);

struct DataChange {
    DataKinds kinds;
    // Keys (rowids) touched, per kind. A kind in `kinds` without keys here means "any row".
    QHash<DataKind, QSet<qint64>> keys;

    bool isEmpty() const { return kinds == DataKinds(); }
    bool touches(DataKinds wanted) const { return bool(kinds & wanted); }
    // The keys of one kind; empty when none were noted or too many to list.
    QSet<qint64> keysOf(DataKind kind) const { return keys.value(kind); }
    void note(DataKind kind, qint64 key);
    void merge(const DataChange& other);
};

class ChangeHub : public QObject {
    Q_OBJECT
public:
    explicit ChangeHub(QObject* parent = nullptr);
    ~ChangeHub() override;

    // Watches this connection's commits (one connection at a time; attaching another, or an
    // invalid one, detaches the previous). Detach before the connection closes.
    void attach(const QSqlDatabase& db);
    void detach();

    // A change the hooks cannot see; delivered with the next changed().
    void report(DataKinds kinds);
    void report(const DataChange& change);

    // Emits the pending change now instead of on the next turn of the event loop.
    void flush();

    // Calls `reload` on `view` once per changed() that touches `kinds`, until the view is gone.
    QMetaObject::Connection subscribe(QObject* view, DataKinds kinds,
                                      std::function<void(const DataChange&)> reload);

Q_SIGNALS:
    void changed(const tavenor::store::DataChange& change);

private:
    friend struct ChangeHubHooks;
    void noteRow(const char* table, qint64 rowid);
    void committed();
    void rolledBack();
    void schedule();

    void* handle_ = nullptr; // the attached sqlite3*
    QByteArray lastTable_; // rows come table by table: the last look-up is kept
    DataKind lastKind_ = DataKind::Other;
    DataChange uncommitted_;
    DataChange pending_;
    bool scheduled_ = false;
};

} // namespace tavenor::store

Q_DECLARE_METATYPE(tavenor::store::DataChange)
