#pragma once
// TQuickFindCombo: a combo of named entries (accounts, finance items) that the keyboard finds.
// Typing shows the entries whose name contains the text, or whose name initials contain it
// ("cy" finds 餐饮), or whose group does; Enter or Tab takes the first shown entry, the arrow
// keys choose another. The typed text never becomes an entry of its own and is never completed
// inline: the value is always one of the listed entries, or none.

#include <QComboBox>

class QCompleter;
class QSortFilterProxyModel;
class QStandardItemModel;

namespace tavenor::ledger {

class TQuickFindCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TQuickFindCombo(QWidget* parent = nullptr);

    struct Entry {
        int id = 0;
        QString name;
        QString group; // found by its name and initials too; may be empty
    };
    void setEntries(const QList<Entry>& entries);
    // Adds an entry that the list does not offer (an item booked earlier and since deleted).
    void addExtraEntry(const Entry& entry);

    int entryCount() const { return int(entries_.size()); }
    int idAt(int row) const { return row >= 0 && row < entries_.size() ? entries_[row].id : 0; }
    // The chosen entry's id, 0 for none.
    int currentId() const;
    // Selects the entry; none (empty text) when it is not listed.
    void setCurrentId(int id);
    // Takes the best match of the typed text (the first shown entry); keeps the previous
    // choice when nothing matches. Returns whether an entry is chosen.
    bool resolveTypedText();

    // Whether an entry matches a typed text: by name, by initials, or by group.
    static bool matches(const Entry& entry, const QString& typed);

Q_SIGNALS:
    // An entry was chosen by the user (from the list or by typing).
    void entryChosen(int id);

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void filterFor(const QString& typed);
    void chooseRow(int row);

    QList<Entry> entries_;
    QStandardItemModel* model_;
    QSortFilterProxyModel* filter_;
    QCompleter* completer_;
    int chosenRow_ = -1;
};

} // namespace tavenor::ledger
