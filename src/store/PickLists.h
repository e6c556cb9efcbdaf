#pragma once
// The twenty pick-lists of dDefInfo, held in memory from the start until shut-down. Between
// load() and save() the lists in memory are the truth.

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace tavenor::store {

class PickLists {
public:
    static constexpr int kFinaInfoSlots = 18;
    static constexpr int kDefaultEntryMode = 2;

    // The twenty list names, in the order they are saved.
    static const QStringList& names();

    void load(const QSqlDatabase& db);
    // Writes every list back, renumbering each from 1, in one unit of work. Rows of lists this
    // program does not know are left alone.
    void save(const QSqlDatabase& db) const;
    // Writes only the named lists back, as save() does (a posting made outside the program).
    void saveLists(const QSqlDatabase& db, const QStringList& listNames) const;

    QStringList list(const QString& name) const { return lists_.value(name); }
    void setList(const QString& name, const QStringList& entries);

    // Trims the text and moves it to the front: a new text is inserted first, a text found
    // further down swaps places with the first entry, the first entry stays. Empty text is
    // ignored.
    void remember(const QString& name, const QString& text);

    // "FinaInfo": the last account of each entry window, slots 1 to 18, "0" when unset.
    QString finaInfoSlot(int slot) const;
    void setFinaInfoSlot(int slot, const QString& finaId);

    // "FinaInputType": the entry mode in the row with RecNo 1.
    int entryMode() const { return entryMode_; }
    void setEntryMode(int mode);

private:
    QHash<QString, QStringList> lists_;
    int entryMode_ = kDefaultEntryMode;
};

} // namespace tavenor::store
