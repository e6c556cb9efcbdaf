/*
 * Keeps the dDefInfo pick-lists as a map from list name to entries, filled from the table by
 * load() and written back by save() or saveLists(). Two lists carry structured data: load() always
 * shapes FinaInfo into 18 account slots, and the first FinaInputType entry holds the entry mode
 * mirrored in entryMode_. Editing calls change only memory until a save writes the lists back.
 */
#include "PickLists.h"

#include "Database.h"

#include <QSqlQuery>

namespace tavenor::store {

namespace {
const QString kFinaInfo = QStringLiteral("FinaInfo");
const QString kFinaInputType = QStringLiteral("FinaInputType");
} // namespace

const QStringList& PickLists::names() {
    static const QStringList all = {
        QStringLiteral("FinaGet"),       QStringLiteral("FinaPay"),
        kFinaInfo,                       QStringLiteral("FinaMoney"),
        QStringLiteral("FinaBank"),      QStringLiteral("FinaDebit"),
        QStringLiteral("FinaCredit"),    QStringLiteral("BatchNameGet"),
        QStringLiteral("BatchNamePay"),  kFinaInputType,
        QStringLiteral("Goods_Unit"),    QStringLiteral("Goods_Unit2"),
        QStringLiteral("Goods_Specifi"), QStringLiteral("Goods_Place"),
        QStringLiteral("Goods_Color"),   QStringLiteral("Goods_Level"),
        QStringLiteral("Goods_Material"), QStringLiteral("QueryData"),
        QStringLiteral("QueryFile"),     QStringLiteral("QueryWeb"),
    };
    return all;
}

void PickLists::load(const QSqlDatabase& db) {
    lists_.clear();
    entryMode_ = kDefaultEntryMode;
    for (const QString& name : names()) {
        // Ordering by RecNo and then rowid keeps rows that share a RecNo in their insertion order.
        QSqlQuery q = exec(db,
                           QStringLiteral("SELECT RecNo, DefText FROM dDefInfo WHERE DefType = ? "
                                          "ORDER BY RecNo, rowid"),
                           {name});
        QStringList entries;
        if (name == kFinaInfo) {
            QHash<int, QString> byRecNo;
            while (q.next())
                if (!byRecNo.contains(q.value(0).toInt()))
                    byRecNo.insert(q.value(0).toInt(), q.value(1).toString());
            for (int slot = 1; slot <= kFinaInfoSlots; ++slot)
                entries << byRecNo.value(slot, QStringLiteral("0"));
        } else {
            while (q.next()) {
                entries << q.value(1).toString();
                // The row with RecNo 1 sets the entry mode and stays in the list as well; text
                // that is not a number falls back to 2.
                if (name == kFinaInputType && q.value(0).toInt() == 1) {
                    bool ok = false;
                    const int mode = q.value(1).toString().trimmed().toInt(&ok);
                    entryMode_ = ok ? mode : kDefaultEntryMode;
                }
            }
        }
        // A name with no rows still gets an empty list.
        lists_.insert(name, entries);
    }
}

void PickLists::save(const QSqlDatabase& db) const { saveLists(db, names()); }

void PickLists::saveLists(const QSqlDatabase& db, const QStringList& listNames) const {
    Transaction tx(db);
    for (const QString& name : listNames) {
        // Rows are replaced rather than updated: deleting and then inserting renumbers RecNo from
        // 1 in list order. A name missing from memory leaves its type with no rows at all.
        exec(db, QStringLiteral("DELETE FROM dDefInfo WHERE DefType = ?"), {name});
        const QStringList entries = lists_.value(name);
        for (int i = 0; i < entries.size(); ++i)
            exec(db, QStringLiteral("INSERT INTO dDefInfo(DefType, RecNo, DefText) VALUES(?, ?, ?)"),
                 {name, i + 1, entries[i]});
    }
    // Commits only after every named list has been written.
    tx.commit();
}

void PickLists::setList(const QString& name, const QStringList& entries) {
    lists_.insert(name, entries);
}

void PickLists::remember(const QString& name, const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return;
    QStringList& entries = lists_[name];
    // For [a, b, c], remembering "c" gives [c, b, a], remembering "d" gives [d, a, b, c], and
    // remembering "a" changes nothing. The list has no length limit.
    const qsizetype at = entries.indexOf(t);
    if (at < 0)
        entries.prepend(t);
    else if (at > 0)
        entries.swapItemsAt(0, at);
}

QString PickLists::finaInfoSlot(int slot) const {
    const QStringList slots = lists_.value(kFinaInfo);
    // Returns "0" for a slot outside 1 to the list's current size.
    return slot >= 1 && slot <= slots.size() ? slots[slot - 1] : QStringLiteral("0");
}

void PickLists::setFinaInfoSlot(int slot, const QString& finaId) {
    if (slot < 1 || slot > kFinaInfoSlots)
        return;
    QStringList& slots = lists_[kFinaInfo];
    // Pads to 18 slots first, so setting slot 5 of an empty list leaves four "0" entries before it
    // and thirteen after.
    while (slots.size() < kFinaInfoSlots)
        slots << QStringLiteral("0");
    slots[slot - 1] = finaId;
}

void PickLists::setEntryMode(int mode) {
    entryMode_ = mode;
    QStringList& entries = lists_[kFinaInputType];
    // Entry 0 is saved with RecNo 1, the row load() reads the mode from.
    if (entries.isEmpty())
        entries << QString::number(mode);
    else
        entries[0] = QString::number(mode);
}

} // namespace tavenor::store
