/*
 * Builds the backup-reminder group and keeps it in step with the settings file. load() runs on
 * construction and on every show, setting the radio buttons and the day count from the file.
 * Choosing a radio button shows or hides the day count. save() writes both keys, syncs the file
 * and posts a saved message to the main window.
 */
#include "uBakTip.h"

#include "../Backup.h"
#include "../MainMessages.h"
#include "../uDataModule.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace tavenor::app {

namespace {
const QString kSystem = QStringLiteral("System");
} // namespace

TBakTipGroup::TBakTipGroup(TDM& dm, QWidget* parent)
    : QGroupBox(QStringLiteral("手工备份数据提醒："), parent), dm_(dm) {
    setObjectName(QStringLiteral("grpBakTip"));
    auto* row = new QHBoxLayout(this);
    rbBakTipNot_ = new QRadioButton(QStringLiteral("不提醒"), this);
    rbBakTipNot_->setObjectName(QStringLiteral("rbBakTipNot"));
    rbBakTip_ = new QRadioButton(QStringLiteral("提醒"), this);
    rbBakTip_->setObjectName(QStringLiteral("rbBakTip"));
    edBakTip_ = new QSpinBox(this);
    edBakTip_->setObjectName(QStringLiteral("edBakTip"));
    edBakTip_->setRange(1, 3650);
    lbDays_ = new QLabel(QStringLiteral("天"), this);
    lbDays_->setObjectName(QStringLiteral("lbBakTipDay"));
    auto* set = new QPushButton(QStringLiteral("设置"), this);
    set->setObjectName(QStringLiteral("btnBakTipSet"));
    for (QWidget* w : {static_cast<QWidget*>(rbBakTipNot_), static_cast<QWidget*>(rbBakTip_),
                       static_cast<QWidget*>(edBakTip_), static_cast<QWidget*>(lbDays_),
                       static_cast<QWidget*>(set)})
        row->addWidget(w);
    row->addStretch();
    // Only rbBakTip_ is connected; the two buttons share one parent and are mutually exclusive, so
    // checking either one toggles it.
    connect(rbBakTip_, &QRadioButton::toggled, this, &TBakTipGroup::showDays);
    connect(set, &QPushButton::clicked, this, &TBakTipGroup::save);
    load();
}

void TBakTipGroup::load() {
    const store::SettingsFile* settings = dm_.settings();
    // With no settings file or no stored key, the group shows 不提醒 and 15 days.
    const bool remind = settings && settings->boolean(kSystem, QStringLiteral("BakTip"), false);
    rbBakTip_->setChecked(remind);
    rbBakTipNot_->setChecked(!remind);
    // A stored count of 0 or below is raised to 1, the spin box's minimum.
    edBakTip_->setValue(settings ? std::max(1, settings->integer(kSystem, QStringLiteral("BakTipDay"), 15))
                                 : 15);
    showDays(remind);
}

void TBakTipGroup::showEvent(QShowEvent* event) {
    QGroupBox::showEvent(event);
    // Reloading on every show drops changes left unsaved when the group was hidden.
    load();
}

void TBakTipGroup::showDays(bool shown) {
    edBakTip_->setVisible(shown);
    lbDays_->setVisible(shown);
}

void TBakTipGroup::save() {
    store::SettingsFile* settings = dm_.settings();
    if (!settings)
        return;
    settings->setValue(kSystem, QStringLiteral("BakTip"), rbBakTip_->isChecked());
    settings->setValue(kSystem, QStringLiteral("BakTipDay"), edBakTip_->value());
    // The file is synced before the main window is told; without a settings file, nothing is
    // written or posted.
    settings->sync();
    postCopyData(dm_.mainWindow, kCopyDataShowText, kMsgBakTipSaved);
}

} // namespace tavenor::app
