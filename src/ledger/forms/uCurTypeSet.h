#pragma once
// TCurTypeSetForm, "币种及汇率": the currencies besides the base unit, with their rates shown and
// typed for 100 units. Every change is written as it is made.

#include "ledger/Currencies.h"
#include "store/SettingsFile.h"
#include "store/UserPrompts.h"

#include <QDialog>
#include <QSqlDatabase>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace tavenor::ledger {

class TCurTypeSetForm : public QDialog {
    Q_OBJECT
public:
    TCurTypeSetForm(const QSqlDatabase& db, store::SettingsFile* settings,
                    store::UserPrompts& prompts, QWidget* parent = nullptr);

private:
    void reload(qint64 currentRowId = 0);
    void cellEdited(QTableWidgetItem* cell);
    qint64 currentRowId() const;

    // The data module's connection, not a copy: a copy held by a window outliving the
    // connection keeps it "in use" when the data module closes it at exit.
    const QSqlDatabase& db_;
    store::SettingsFile* settings_;
    store::UserPrompts& prompts_;
    QTableWidget* grid_;
    QPushButton* btnAdd_;
    QPushButton* btnDel_;
    QPushButton* btnClose_;
    QPushButton* lbRefRate_;
};

} // namespace tavenor::ledger
