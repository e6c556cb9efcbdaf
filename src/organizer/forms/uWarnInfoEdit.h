#pragma once
// TWarnInfoEditForm: "提醒设置", the edit window of one reminder or timed task. It shows the
// draft's fields, the date panel of its kind (once: "执行时间"; interval: "开始时间", "间隔",
// "结束时间:"; periodic: "定期时间" with 每天/每周/每月/每年), the task panel for tasks only, and
// "提前" enabled only while "提醒:" is checked. "确定" checks and saves through the reminder
// logic (a refusal is shown and nothing is written) and hides the window; "取消" hides it. The
// window is not modal: the reminder check goes on while it is open.

#include "organizer/Reminders.h"

#include <QSqlDatabase>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace tavenor::store {
class UserPrompts;
}

namespace tavenor::organizer {

class TWarnInfoEditForm : public QWidget {
    Q_OBJECT
public:
    TWarnInfoEditForm(const QSqlDatabase& db, store::UserPrompts& prompts, QWidget* parent = nullptr);

    // Shows `r` (a new reminder has id 0) for editing.
    void edit(const Reminder& r);
    // The draft as the controls hold it.
    Reminder draft() const;
    // "确定": true when saved (the window hides and saved() is emitted).
    bool confirm();

Q_SIGNALS:
    void saved(qint64 id);
    void cancelled();

private:
    void kindChanged();

    // The program's connection itself (TDM's), never a copy: a reopened file is seen, and
    // closing the file leaves no connection in use.
    const QSqlDatabase& db_;
    store::UserPrompts& prompts_;
    qint64 id_ = 0;
    QLineEdit* title_;
    QComboBox* warnType_;
    QWidget* datePanel_;
    QLabel* dateLabel_;
    QDateTimeEdit* warnDate_;
    QComboBox* freqType_;
    QComboBox* weekday_;
    QSpinBox* monthDay_;
    QWidget* intervalRow_;
    QSpinBox* interTime_;
    QComboBox* interUnit_;
    QWidget* endRow_;
    QDateTimeEdit* warnEndDate_;
    QWidget* taskPanel_;
    QLineEdit* taskName_;
    QLineEdit* taskPara_;
    QPlainTextEdit* content_;
    QCheckBox* isWarn_;
    QSpinBox* preTime_;
    QComboBox* preUnit_;
    QComboBox* state_;
};

} // namespace tavenor::organizer
