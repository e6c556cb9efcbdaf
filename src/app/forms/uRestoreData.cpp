/*
 * Lets the user pick a copy to restore, either through a file dialog opened by clicking the
 * read-only field or from the .dat files of the automatic backup folder, and checks it before
 * closing with OK. The constructor builds the widgets, fills the list once and starts in hand
 * mode; choiceChanged enables only the control that belongs to the checked radio button.
 * chooseFile keeps a picked path in chosen_, and confirm takes either chosen_ or the selected list
 * item's stored path. Only after the question, the data-file refusal and an empty result from
 * restoreSourceProblem does confirm set source_ and accept, so source_ stays empty on every other
 * way out.
 */
#include "uRestoreData.h"

#include "../Backup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tavenor::app {

namespace {
// Only shown in the field and never stored in chosen_, so confirm finds no file until chooseFile
// has succeeded.
const QString kFieldHint = QStringLiteral("点击此处选择要恢复的数据文件(data.dat)");
}

TRestoreDataForm::TRestoreDataForm(const store::AppPaths& paths, store::UserPrompts& prompts,
                                   QWidget* parent, const QDate& today)
    : QDialog(parent), paths_(paths), prompts_(prompts), today_(today) {
    setObjectName(QStringLiteral("RestoreDataForm"));
    setWindowTitle(QStringLiteral("数据恢复"));
    resize(460, 360);
    auto* layout = new QVBoxLayout(this);

    byHand_ = new QRadioButton(QStringLiteral("手工选择文件"), this);
    byHand_->setObjectName(QStringLiteral("RzRadioButton1"));
    fileField_ = new QLineEdit(kFieldHint, this);
    fileField_->setObjectName(QStringLiteral("RzEdit1"));
    fileField_->setReadOnly(true);
    fileField_->setCursor(Qt::PointingHandCursor);
    // Read-only, so a press does not edit; the filter turns it into a file dialog instead.
    fileField_->installEventFilter(this);
    fromList_ = new QRadioButton(QStringLiteral("自动备份列表"), this);
    fromList_->setObjectName(QStringLiteral("RzRadioButton2"));
    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("RzShellList1"));
    layout->addWidget(byHand_);
    layout->addWidget(fileField_);
    layout->addWidget(fromList_);
    layout->addWidget(list_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    restore_ = new QPushButton(QStringLiteral("恢复"), this);
    restore_->setObjectName(QStringLiteral("RzBitBtn1"));
    restore_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName(QStringLiteral("RzBitBtn2"));
    buttons->addWidget(restore_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);

    // Both radios are connected, so either button's toggle updates the enabled states.
    connect(byHand_, &QRadioButton::toggled, this, &TRestoreDataForm::choiceChanged);
    connect(fromList_, &QRadioButton::toggled, this, &TRestoreDataForm::choiceChanged);
    connect(restore_, &QPushButton::clicked, this, &TRestoreDataForm::confirm);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    fillList();
    byHand_->setChecked(true);
    // Called directly as well, so the enabled states hold even if setChecked emitted no toggle.
    choiceChanged();
}

// The copies of the safety folder's autobackup/, newest first.
void TRestoreDataForm::fillList() {
    const QDir folder(paths_.autoBackupFolder());
    // Name order reversed: files a.dat, c.dat, b.dat are listed as c.dat, b.dat, a.dat.
    QStringList names = folder.entryList({QStringLiteral("*.dat")}, QDir::Files, QDir::Name);
    std::reverse(names.begin(), names.end());
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, list_);
        // The full path goes into UserRole for confirm to read back; the item's text is only the
        // name.
        item->setData(Qt::UserRole, folder.filePath(name));
        item->setToolTip(QDir::toNativeSeparators(folder.filePath(name)));
    }
}

void TRestoreDataForm::choiceChanged() {
    fileField_->setEnabled(byHand_->isChecked());
    list_->setEnabled(fromList_->isChecked());
}

bool TRestoreDataForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == fileField_ && event->type() == QEvent::MouseButtonPress &&
        fileField_->isEnabled()) {
        chooseFile();
        // Returning true swallows the press, so the line edit itself never handles it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TRestoreDataForm::chooseFile() {
    const QString offered = QDir::homePath() + QStringLiteral("/data_") +
                            today_.toString(QStringLiteral("MMdd")) + QStringLiteral(".dat");
    // An empty result means the dialog was cancelled; the earlier choice stays.
    const std::optional<QString> file = prompts_.chooseFile(QStringLiteral("BACKUP"), false, offered);
    if (!file)
        return;
    // Refused before storing, so chosen_ keeps its previous value.
    if (isSameFile(*file, paths_.dataFile())) {
        prompts_.warn(kMsgRestoreSourceIsDataFile);
        return;
    }
    chosen_ = *file;
    fileField_->setText(QDir::toNativeSeparators(chosen_));
}

void TRestoreDataForm::confirm() {
    QString source;
    if (byHand_->isChecked())
        source = chosen_;
    else if (QListWidgetItem* item = list_->currentItem(); item && item->isSelected())
        source = item->data(Qt::UserRole).toString();
    // A list item that is current but not selected counts as no choice.
    if (source.isEmpty()) {
        prompts_.warn(kMsgChooseRestoreFile);
        return;
    }
    if (!prompts_.ask(kMsgRestoreQuestion))
        return;
    // Checked again here because a list entry never passed chooseFile's check.
    if (isSameFile(source, paths_.dataFile())) {
        prompts_.warn(kMsgRestoreSourceIsDataFile);
        return;
    }
    // The whole file is read once: on big books this takes seconds, so it runs off the window.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString dataFile = paths_.dataFile();
    // The lambda captures the two paths by value and nothing of the dialog; user input is kept out
    // while it runs.
    const QString problem = runInBackground(
        [source, dataFile] { return restoreSourceProblem(source, dataFile); },
        QEventLoop::ExcludeUserInputEvents);
    // The cursor is restored before any warning box opens.
    QApplication::restoreOverrideCursor();
    if (!problem.isEmpty()) {
        prompts_.warn(problem);
        return;
    }
    source_ = source;
    accept();
}

} // namespace tavenor::app
