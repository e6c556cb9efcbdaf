#pragma once
// TRestoreDataForm ("数据恢复"): choose the copy to restore, by hand (RzRadioButton1 with the
// field RzEdit1, which opens the file dialog when clicked) or from the automatic copies of the
// safety folder (RzRadioButton2 with the list RzShellList1). "恢复" (RzBitBtn1) asks, refuses the
// data file itself, and checks the chosen file (a data file of this program, whole, not from a
// newer program) before the window closes with OK; nothing has been changed until then.
// The caller then restores source() (Backup.h).

#include "store/AppPaths.h"
#include "store/UserPrompts.h"

#include <QDate>
#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace tavenor::app {

class TRestoreDataForm : public QDialog {
    Q_OBJECT
public:
    TRestoreDataForm(const store::AppPaths& paths, store::UserPrompts& prompts,
                     QWidget* parent = nullptr, const QDate& today = QDate::currentDate());
    // The file to restore, once the window closed with OK.
    QString source() const { return source_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillList();
    void choiceChanged();
    void chooseFile();
    void confirm();

    store::AppPaths paths_;
    store::UserPrompts& prompts_;
    QDate today_;
    QRadioButton* byHand_;
    QRadioButton* fromList_;
    QLineEdit* fileField_;
    QListWidget* list_;
    QPushButton* restore_;
    QPushButton* cancel_;
    QString chosen_;
    QString source_;
};

} // namespace tavenor::app
