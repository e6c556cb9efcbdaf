/*
 * Builds the reminder edit window and moves a Reminder into and out of its controls. edit() fills
 * every control, setting the combo boxes by item data through selectData, and ends with
 * kindChanged(), which shows only the rows the chosen type needs. draft() reads all controls back,
 * shown or hidden. confirm() saves the draft and hides the window only when the save is not
 * refused. The constructor ends by loading a new reminder, so the window never opens on empty
 * controls.
 */
#include "uWarnInfoEdit.h"

#include "store/UserPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tavenor::organizer {

namespace {

// kindChanged() reads each code's tens digit to decide the task panel (2 shows it) and its units
// digit (1, 2 or 3) to decide the date rows. The list order is the combo order.
const int kWarnTypes[] = {11, 12, 13, 21, 22, 23};

// Items carry the unit 1 to 3 as data, so stored values are matched by value, not by position.
QComboBox* unitBox(QWidget* parent, const QString& name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    for (int u = 1; u <= 3; ++u)
        box->addItem(timeUnitText(u), u);
    return box;
}

QDateTimeEdit* momentEdit(QWidget* parent, const QString& name) {
    auto* edit = new QDateTimeEdit(parent);
    edit->setObjectName(name);
    edit->setTimeSpec(Qt::UTC); // stored moments are wall-clock texts: no gaps, no repeats
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    return edit;
}

// A value not among the items selects the first item: a warnType of 99 shows the first entry, 11.
template <typename Box> void selectData(Box* box, int value) {
    const int at = box->findData(value);
    box->setCurrentIndex(at < 0 ? 0 : at);
}

} // namespace

TWarnInfoEditForm::TWarnInfoEditForm(const QSqlDatabase& db, store::UserPrompts& prompts, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), db_(db), prompts_(prompts) {
    setObjectName(QStringLiteral("WarnInfoEditForm"));
    setWindowTitle(QStringLiteral("提醒设置"));
    auto* layout = new QVBoxLayout(this);

    auto* head = new QFormLayout;
    title_ = new QLineEdit(this);
    title_->setObjectName(QStringLiteral("edtWarnTitle"));
    title_->setMaxLength(150);
    head->addRow(QStringLiteral("事务:"), title_);
    warnType_ = new QComboBox(this);
    warnType_->setObjectName(QStringLiteral("cbWarnType"));
    for (int t : kWarnTypes)
        warnType_->addItem(warnTypeText(t), t);
    head->addRow(QStringLiteral("方式:"), warnType_);
    layout->addLayout(head);

    // The date panel: one line of the kind's moment, the interval lines, the periodic choices.
    datePanel_ = new QWidget(this);
    auto* date = new QVBoxLayout(datePanel_);
    date->setContentsMargins(0, 0, 0, 0);
    auto* first = new QHBoxLayout;
    dateLabel_ = new QLabel(datePanel_);
    dateLabel_->setObjectName(QStringLiteral("lbWarnDate"));
    first->addWidget(dateLabel_);
    freqType_ = new QComboBox(datePanel_);
    freqType_->setObjectName(QStringLiteral("cbFreqType"));
    for (int f = 1; f <= 4; ++f)
        freqType_->addItem(frequencyText(f), f);
    first->addWidget(freqType_);
    weekday_ = new QComboBox(datePanel_);
    weekday_->setObjectName(QStringLiteral("cbFreqWeekTime"));
    for (int d = 1; d <= 7; ++d)
        weekday_->addItem(weekdayText(d), d);
    first->addWidget(weekday_);
    monthDay_ = new QSpinBox(datePanel_);
    monthDay_->setObjectName(QStringLiteral("seFreqMonthTime"));
    monthDay_->setRange(1, 31);
    monthDay_->setSuffix(QStringLiteral("日"));
    first->addWidget(monthDay_);
    warnDate_ = momentEdit(datePanel_, QStringLiteral("dtWarnDate"));
    first->addWidget(warnDate_, 1);
    date->addLayout(first);
    intervalRow_ = new QWidget(datePanel_);
    auto* every = new QHBoxLayout(intervalRow_);
    every->setContentsMargins(0, 0, 0, 0);
    every->addWidget(new QLabel(QStringLiteral("间隔"), intervalRow_));
    interTime_ = new QSpinBox(intervalRow_);
    interTime_->setObjectName(QStringLiteral("seInterTime"));
    interTime_->setRange(0, 99999);
    every->addWidget(interTime_);
    interUnit_ = unitBox(intervalRow_, QStringLiteral("cbInterUnit"));
    every->addWidget(interUnit_);
    every->addWidget(new QLabel(QStringLiteral("执行"), intervalRow_));
    every->addStretch();
    date->addWidget(intervalRow_);
    endRow_ = new QWidget(datePanel_);
    auto* end = new QHBoxLayout(endRow_);
    end->setContentsMargins(0, 0, 0, 0);
    end->addWidget(new QLabel(QStringLiteral("结束时间:"), endRow_));
    warnEndDate_ = momentEdit(endRow_, QStringLiteral("dtWarnEndDate"));
    end->addWidget(warnEndDate_, 1);
    date->addWidget(endRow_);
    layout->addWidget(datePanel_);

    taskPanel_ = new QWidget(this);
    taskPanel_->setObjectName(QStringLiteral("pnlTask"));
    auto* task = new QFormLayout(taskPanel_);
    task->setContentsMargins(0, 0, 0, 0);
    auto* program = new QHBoxLayout;
    taskName_ = new QLineEdit(taskPanel_);
    taskName_->setObjectName(QStringLiteral("edtTaskName"));
    program->addWidget(taskName_, 1);
    auto* browse = new QPushButton(QStringLiteral("..."), taskPanel_);
    browse->setObjectName(QStringLiteral("btnTaskName"));
    // A cancelled choice (no value) leaves the typed program untouched; the current text is passed
    // to the chooser.
    connect(browse, &QPushButton::clicked, this, [this] {
        if (const auto path = prompts_.chooseFile(QStringLiteral("程序"), false, taskName_->text()))
            taskName_->setText(*path);
    });
    program->addWidget(browse);
    task->addRow(QStringLiteral("任务名"), program);
    taskPara_ = new QLineEdit(taskPanel_);
    taskPara_->setObjectName(QStringLiteral("edtTaskPara"));
    task->addRow(QStringLiteral("参数"), taskPara_);
    layout->addWidget(taskPanel_);

    layout->addWidget(new QLabel(QStringLiteral("内容:"), this));
    content_ = new QPlainTextEdit(this);
    content_->setObjectName(QStringLiteral("mmWarnContent"));
    content_->setMaximumHeight(70);
    layout->addWidget(content_);

    auto* warn = new QHBoxLayout;
    isWarn_ = new QCheckBox(QStringLiteral("提醒:"), this);
    isWarn_->setObjectName(QStringLiteral("cbIsWarn"));
    warn->addWidget(isWarn_);
    warn->addWidget(new QLabel(QStringLiteral("提前"), this));
    preTime_ = new QSpinBox(this);
    preTime_->setObjectName(QStringLiteral("sePreTime"));
    preTime_->setRange(0, 99999);
    warn->addWidget(preTime_);
    preUnit_ = unitBox(this, QStringLiteral("cbPreUnit"));
    warn->addWidget(preUnit_);
    warn->addSpacing(12);
    warn->addWidget(new QLabel(QStringLiteral("状态"), this));
    state_ = new QComboBox(this);
    state_->setObjectName(QStringLiteral("cbState"));
    state_->addItem(stateText(0), 0);
    state_->addItem(stateText(1), 1);
    warn->addWidget(state_);
    warn->addStretch();
    layout->addLayout(warn);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Cancel only hides the window: the controls keep what was typed until the next edit().
        hide();
        Q_EMIT cancelled();
    });
    // Both combos re-lay the panels. The type changes the mode and the task panel; the frequency
    // changes which of weekday, month day and date are shown.
    connect(warnType_, &QComboBox::currentIndexChanged, this, [this] { kindChanged(); });
    connect(freqType_, &QComboBox::currentIndexChanged, this, [this] { kindChanged(); });
    connect(isWarn_, &QCheckBox::toggled, this, [this](bool on) {
        preTime_->setEnabled(on);
        preUnit_->setEnabled(on);
    });
    // Called after the connections exist, so the start state goes through the same path as any
    // later edit().
    edit(newReminder(Moment::now()));
}

void TWarnInfoEditForm::edit(const Reminder& r) {
    id_ = r.id;
    title_->setText(r.title);
    selectData(warnType_, r.warnType);
    // A null stored moment shows the clock's now instead, so the edit always holds a valid moment
    // for draft() to read.
    warnDate_->setDateTime((r.warnDate.isNull() ? Moment::now() : r.warnDate).toEditable());
    warnEndDate_->setDateTime((r.warnEndDate.isNull() ? Moment::now() : r.warnEndDate).toEditable());
    interTime_->setValue(r.interTime);
    selectData(interUnit_, r.interUnit);
    selectData(freqType_, r.freqType);
    selectData(weekday_, r.freqWeekTime);
    // Out-of-range stored values are pulled in before the spin boxes see them: a month day of 0
    // shows 1, 40 shows 31, and a negative lead time shows 0.
    monthDay_->setValue(std::clamp(r.freqMonthTime, 1, 31));
    preTime_->setValue(std::max(0, r.preTime));
    selectData(preUnit_, r.preUnit);
    isWarn_->setChecked(r.isWarn);
    // Set directly as well as through toggled(). The signal fires only when the check state
    // changes, so a reminder with the same isWarn as the previous one would otherwise keep the old
    // enabling.
    preTime_->setEnabled(r.isWarn);
    preUnit_->setEnabled(r.isWarn);
    // Any non-zero state reads as item 1.
    selectData(state_, r.state == 0 ? 0 : 1);
    content_->setPlainText(r.content);
    taskName_->setText(r.taskName);
    taskPara_->setText(r.taskPara);
    // Called explicitly for the same reason: when the type and frequency items equal the previous
    // ones, no currentIndexChanged arrives.
    kindChanged();
}

void TWarnInfoEditForm::kindChanged() {
    const int type = warnType_->currentData().toInt();
    // For example, type 23 gives mode 3 (the periodic rows), and 23 / 10 = 2 below shows the task
    // panel. Type 12 gives mode 2 with no task panel.
    const int mode = type % 10, freq = freqType_->currentData().toInt();
    dateLabel_->setText(mode == 1 ? QStringLiteral("执行时间") : mode == 2 ? QStringLiteral("开始时间")
                                                                          : QStringLiteral("定期时间"));
    freqType_->setVisible(mode == 3);
    weekday_->setVisible(mode == 3 && freq == int(Frequency::Weekly));
    monthDay_->setVisible(mode == 3 && freq == int(Frequency::Monthly));
    // Monthly shows the day spin box instead of the date edit. Weekly keeps the date edit, in
    // HH:mm, beside the weekday.
    warnDate_->setVisible(!(mode == 3 && freq == int(Frequency::Monthly)));
    // Only the display changes: the edit keeps its full date and time, and draft() reads all of it
    // whatever part is shown.
    warnDate_->setDisplayFormat(mode != 3                              ? QStringLiteral("yyyy-MM-dd HH:mm")
                                : freq == int(Frequency::Yearly)      ? QStringLiteral("MM-dd")
                                                                      : QStringLiteral("HH:mm"));
    intervalRow_->setVisible(mode == 2);
    endRow_->setVisible(mode == 2);
    taskPanel_->setVisible(type / 10 == 2);
    // Hidden rows take no space once the window shrinks to its hint, so switching from an interval
    // type to a single-time type makes the window shorter.
    adjustSize(); // the height of the visible panels
}

// Every control is read, including those the current type hides. The id is the one set by edit()
// or by the last save.
Reminder TWarnInfoEditForm::draft() const {
    Reminder r;
    r.id = id_;
    // Title and program are trimmed; the parameters and content are kept as typed.
    r.title = title_->text().trimmed();
    r.warnType = warnType_->currentData().toInt();
    r.warnDate = Moment::fromEditable(warnDate_->dateTime());
    r.warnEndDate = Moment::fromEditable(warnEndDate_->dateTime());
    // Minutes are what the window shows: a moment never carries hidden seconds.
    r.warnDate = Moment::of(r.warnDate.date(), QTime(r.warnDate.time().hour(), r.warnDate.time().minute()));
    // For example, 08:45:37 becomes 08:45:00 on the same day, for both moments.
    r.warnEndDate = Moment::of(r.warnEndDate.date(), QTime(r.warnEndDate.time().hour(), r.warnEndDate.time().minute()));
    r.interTime = interTime_->value();
    r.interUnit = interUnit_->currentData().toInt();
    r.freqType = freqType_->currentData().toInt();
    r.freqWeekTime = weekday_->currentData().toInt();
    r.freqMonthTime = monthDay_->value();
    r.preTime = preTime_->value();
    r.preUnit = preUnit_->currentData().toInt();
    r.isWarn = isWarn_->isChecked();
    r.state = state_->currentData().toInt();
    r.content = content_->toPlainText();
    r.taskName = taskName_->text().trimmed();
    r.taskPara = taskPara_->text();
    return r;
}

bool TWarnInfoEditForm::confirm() {
    // A refusal leaves the window open with the controls as they were and id_ unchanged, so the
    // user can correct them and press 确定 again.
    const ReminderSave result = saveReminder(db_, draft());
    if (result.refusal) {
        prompts_.warn(*result.refusal);
        return false;
    }
    // A new reminder's id now comes from the save, so a later draft() carries it.
    id_ = result.id;
    hide();
    Q_EMIT saved(result.id);
    return true;
}

} // namespace tavenor::organizer
