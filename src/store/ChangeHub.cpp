/*
 * Turns SQLite's per-row hook calls into at most one changed() per turn of the event loop. noteRow
 * collects the rows of the open transaction in uncommitted_. committed() merges them into pending_
 * and schedules flush(), while rolledBack() drops them. report() merges changes from outside
 * straight into pending_. flush() emits the pending change once and empties it, and subscribe()
 * lets each view filter by kind.
 */
#include "ChangeHub.h"

#include "Database.h"

#include <QMetaObject>
#include <QPointer>
#include <sqlite3.h>

namespace tavenor::store {

namespace {

// Past this many keys of one kind (an import, a recalculation) the kind reads "any row": views
// reload by kind then, and memory stays flat.
constexpr qsizetype kMaxKeysPerKind = 10000;

struct TableKind {
    const char* table;
    DataKind kind;
};

// Lookup is a case-insensitive linear scan, and a table not listed here reads as Other.
constexpr TableKind kTables[] = {
    {"tFinaBatch", DataKind::Batches},   {"tFinaDetail", DataKind::Batches},
    {"tSpeciBusi", DataKind::Batches},   {"dFinaInfo", DataKind::Accounts},
    {"dFinaType", DataKind::Accounts},   {"tFinaBal", DataKind::Accounts},
    {"dFinaItemInfo", DataKind::Items},  {"dCurInfo", DataKind::Currencies},
    {"dFinaTimer", DataKind::Schedules}, {"dGoodsType", DataKind::Goods},
    {"dGoodsInfo", DataKind::Goods},     {"dGoodsStock", DataKind::Goods},
    {"tGoodsBatch", DataKind::Bills},    {"tGoodsDetail", DataKind::Bills},
    {"dStock", DataKind::Securities},    {"dStockInfo", DataKind::Securities},
    {"tStockDetail", DataKind::Securities}, {"dFinaSave", DataKind::Savings},
    {"dPropInfo", DataKind::Savings},    {"dLifeInfo", DataKind::Savings},
    {"dCustInfo", DataKind::Contacts},   {"tGroupMail", DataKind::Contacts},
    {"tLogInfo", DataKind::Diary},       {"dWarnInfo", DataKind::Reminders},
    {"dTopicInfo", DataKind::Notes},     {"dWebInfo", DataKind::Notes},
    {"dPlanInfo", DataKind::Notes},      {"tHeartInfo", DataKind::Notes},
    {"dDefInfo", DataKind::Lists},       {"dIDInfo", DataKind::Lists},
    {"dSysCfg", DataKind::Settings},     {"dUserCfg", DataKind::Settings},
    {"dImageInfo", DataKind::Pictures},
};

} // namespace

DataKind kindOfTable(QAnyStringView table) {
    for (const auto& t : kTables)
        if (QAnyStringView::compare(table, QLatin1String(t.table), Qt::CaseInsensitive) == 0)
            return t.kind;
    return DataKind::Other;
}

// Three cases. A kind not yet flagged gets a set holding this one key. A kind already flagged with
// no set is already "any row" and stays so. A set that has reached 10000 keys is erased, so the
// 10001st key turns the kind into "any row".
void DataChange::note(DataKind kind, qint64 key) {
    const bool known = kinds.testFlag(kind);
    kinds |= kind;
    auto it = keys.find(kind);
    if (it == keys.end()) {
        if (known)
            return; // already "any row"
        keys.insert(kind, {key});
        return;
    }
    if (it->size() >= kMaxKeysPerKind) {
        keys.erase(it); // too many: any row
        return;
    }
    it->insert(key);
}

void DataChange::merge(const DataChange& other) {
    // Walks every bit of the 32-bit flags, Other included; the loop ends when the shift past bit
    // 31 gives 0.
    for (quint32 bit = 1; bit != 0; bit <<= 1) {
        const auto kind = static_cast<DataKind>(bit);
        if (!other.kinds.testFlag(kind))
            continue;
        // "Any row" wins on either side. If this change already has "any row" nothing more is
        // needed, and if the other has it, this change's keys are dropped.
        const bool mineAny = kinds.testFlag(kind) && !keys.contains(kind);
        const bool theirsAny = !other.keys.contains(kind);
        kinds |= kind;
        if (mineAny)
            continue;
        if (theirsAny) {
            keys.remove(kind);
            continue;
        }
        auto& mine = keys[kind];
        mine.unite(other.keys.value(kind));
        // A union that grows past the cap also becomes "any row".
        if (mine.size() > kMaxKeysPerKind)
            keys.remove(kind);
    }
}

struct ChangeHubHooks {
    // These are C callbacks. ctx is the hub passed at attach, and the friend declaration lets them
    // reach the private methods.
    static void onUpdate(void* ctx, int, const char*, const char* table, sqlite3_int64 rowid) {
        static_cast<ChangeHub*>(ctx)->noteRow(table, rowid);
    }
    static int onCommit(void* ctx) {
        static_cast<ChangeHub*>(ctx)->committed();
        // In SQLite a non-zero return from the commit hook turns the commit into a rollback.
        return 0; // never veto a commit
    }
    static void onRollback(void* ctx) { static_cast<ChangeHub*>(ctx)->rolledBack(); }
};

ChangeHub::ChangeHub(QObject* parent) : QObject(parent) {
    // Registration lets DataChange travel through queued connections.
    qRegisterMetaType<DataChange>();
}

// Detaching removes the hooks, so SQLite does not call into a destroyed hub.
ChangeHub::~ChangeHub() { detach(); }

void ChangeHub::attach(const QSqlDatabase& db) {
    // Detaching first keeps this hub's hooks on one connection at most. An invalid or closed
    // connection leaves the hub detached.
    detach();
    if (!db.isValid() || !db.isOpen())
        return;
    auto* h = nativeHandle(db);
    if (!h)
        return;
    handle_ = h;
    sqlite3_update_hook(h, &ChangeHubHooks::onUpdate, this);
    sqlite3_commit_hook(h, &ChangeHubHooks::onCommit, this);
    sqlite3_rollback_hook(h, &ChangeHubHooks::onRollback, this);
}

void ChangeHub::detach() {
    if (!handle_)
        return;
    auto* h = static_cast<sqlite3*>(handle_);
    sqlite3_update_hook(h, nullptr, nullptr);
    sqlite3_commit_hook(h, nullptr, nullptr);
    sqlite3_rollback_hook(h, nullptr, nullptr);
    handle_ = nullptr;
    // The table cache and any half-noted transaction belong to the old connection and are dropped
    // with it.
    lastTable_.clear();
    uncommitted_ = {};
}

void ChangeHub::noteRow(const char* table, qint64 rowid) {
    // Consecutive rows of one table reuse the cached kind and skip the scan of kTables.
    if (lastTable_.isEmpty() || qstrcmp(lastTable_.constData(), table) != 0) {
        lastTable_ = table;
        lastKind_ = kindOfTable(QLatin1String(table));
    }
    uncommitted_.note(lastKind_, rowid);
}

void ChangeHub::committed() {
    // A commit that changed no rows schedules nothing.
    if (uncommitted_.isEmpty())
        return;
    pending_.merge(uncommitted_);
    uncommitted_ = {};
    schedule();
}

void ChangeHub::rolledBack() { uncommitted_ = {}; }

void ChangeHub::report(DataKinds kinds) {
    DataChange c;
    c.kinds = kinds;
    report(c);
}

void ChangeHub::report(const DataChange& change) {
    if (change.isEmpty())
        return;
    pending_.merge(change);
    schedule();
}

void ChangeHub::schedule() {
    if (scheduled_)
        return;
    // Only one queued flush is pending at a time; further commits in the same turn merge into
    // pending_.
    scheduled_ = true;
    // Never from inside the commit hook: the views read the books when they hear of it.
    QMetaObject::invokeMethod(this, &ChangeHub::flush, Qt::QueuedConnection);
}

void ChangeHub::flush() {
    // Resetting the flag and emptying pending_ before the emit means changes reported by slots
    // during changed() go to a new flush.
    scheduled_ = false;
    if (pending_.isEmpty())
        return;
    const DataChange change = std::move(pending_);
    pending_ = {};
    Q_EMIT changed(change);
}

QMetaObject::Connection ChangeHub::subscribe(QObject* view, DataKinds kinds,
                                             std::function<void(const DataChange&)> reload) {
    // With view as the context object, the connection ends when the view is destroyed, and the
    // lambda runs in the view's thread.
    return connect(this, &ChangeHub::changed, view,
                   [kinds, reload = std::move(reload)](const DataChange& change) {
                       if (change.touches(kinds))
                           reload(change);
                   });
}

} // namespace tavenor::store
