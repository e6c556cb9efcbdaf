#pragma once
// TCurTypeSetForm, "币种及汇率": the currencies besides the base unit, with their rates shown and
// typed for 100 units. Every change is written as it is made.

#include "ledger/Currencies.h"
#include "store/SettingsFile.h"

#include <QDialog>
#include <QSqlDatabase>
#include <functional>

class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace tavenor::ledger {

class TCurTypeSetForm : public QDialog {
    Q_OBJECT
public:
    TCurTypeSetForm(const QSqlDatabase& db, store::SettingsFile* settings,
                    QWidget* parent = nullptr);
    // How "参考汇率" opens a web page; the system browser unless set.
    void setUrlOpener(std::function<void(const QString&)> open) { openUrl_ = std::move(open); }

private:
    void reload(qint64 currentRowId = 0);
    void cellEdited(QTableWidgetItem* cell);
    qint64 currentRowId() const;

    QSqlDatabase db_;
    store::SettingsFile* settings_;
    QTableWidget* grid_;
    QPushButton* btnAdd_;
    QPushButton* btnDel_;
    QPushButton* btnClose_;
    QPushButton* lbRefRate_;
    std::function<void(const QString&)> openUrl_;
};

} // namespace tavenor::ledger
