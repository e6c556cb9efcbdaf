/*
 * Runs the diary page. The left column picks a kind (day, week, month, year) and a period through
 * year and month combos and lists, or switches to a query mode. The right side shows the chosen
 * note's plan and facts boxes or, in calendar style, a TLogCalendar of the surrounding periods.
 * Typing marks the note dirty and restarts the auto-save timer, and savePending() runs before
 * anything replaces what is shown, on focus loss, and when the window deactivates, hides or is
 * minimised. The loading_ flag marks programmatic list and text changes so they neither open notes
 * nor count as edits, and hub changes re-bold noted periods and reload the shown note.
 */
#include "uLogInfo.h"

#include "reports/forms/DateMenu.h"
#include "store/ChangeHub.h"
#include "store/Database.h"
#include "store/UserPrompts.h"
#include "uLogCalendar.h"
#include "uLogQuery.h"
#include "uShowMemo.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>
#include <algorithm>

namespace tavenor::organizer {

namespace {

const QString kPlanLabel = QStringLiteral("计划, 愿景:(M1最重要最紧急 M2重要但不紧急 M3紧急但不重要 M4不紧急不重要)");
const QString kFactsLabel = QStringLiteral("事实, 总结:");
const QString kMsgSaveFailed = QStringLiteral("数据库操作出现错误！");

// Title colour by tense: past black, current blue, future red.
QColor tenseColour(Tense tense) {
    switch (tense) {
    case Tense::Past: return Qt::black;
    case Tense::Current: return Qt::blue;
    case Tense::Future: return Qt::red;
    }
    return Qt::black;
}

// Sets the object name and hands the widget back, so creating, naming and storing a widget fit one
// line.
template <class T>
T* named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A missing row is skipped, and the font is only set when the weight actually changes.
void setBold(QListWidget* list, int row, bool bold) {
    QListWidgetItem* item = list->item(row);
    if (!item)
        return;
    QFont f = item->font();
    if (f.bold() != bold) {
        f.setBold(bold);
        item->setFont(f);
    }
}

} // namespace

TLogInfoPage::TLogInfoPage(TDiaryEnv env, QWidget* parent) : QWidget(parent), env_(std::move(env)) {
    setObjectName(QStringLiteral("LogInfoPage"));
    autoSave_.setSingleShot(true);
    autoSave_.setInterval(kAutoSaveMs);
    connect(&autoSave_, &QTimer::timeout, this, [this] { savePending(); });
    build();
    // Subscribes only after build(), so no hub change reaches diaryChanged before the widgets
    // exist.
    env_.hub.subscribe(this, store::DataKind::Diary, [this](const store::DataChange&) { diaryChanged(); });
}

TLogInfoPage::~TLogInfoPage() {
    if (env_.db.isOpen())
        savePending();
}

void TLogInfoPage::build() {
    auto* outer = new QHBoxLayout(this);

    // The left column: kinds, choosers, display style, search and export.
    auto* left = new QWidget(this);
    left->setFixedWidth(190);
    auto* l = new QVBoxLayout(left);
    l->setContentsMargins(0, 0, 0, 0);
    auto* kinds = new QGridLayout;
    radioLogDay_ = named(new QRadioButton(QStringLiteral("日记"), left), "radioLogDay");
    radioLogWeek_ = named(new QRadioButton(QStringLiteral("周记"), left), "radioLogWeek");
    radioLogMonth_ = named(new QRadioButton(QStringLiteral("月记"), left), "radioLogMonth");
    radioLogYear_ = named(new QRadioButton(QStringLiteral("年记"), left), "radioLogYear");
    radioLogQuery_ = named(new QRadioButton(QStringLiteral("查询"), left), "radioLogQuery");
    radioLogDay_->setChecked(true);
    kinds->addWidget(radioLogDay_, 0, 0);
    kinds->addWidget(radioLogWeek_, 0, 1);
    kinds->addWidget(radioLogMonth_, 0, 2);
    kinds->addWidget(radioLogYear_, 1, 0);
    kinds->addWidget(radioLogQuery_, 1, 1);
    l->addLayout(kinds);
    // Checking one radio unchecks the other; only the newly checked one calls kindClicked, so a
    // switch runs it once.
    for (QRadioButton* r : {radioLogDay_, radioLogWeek_, radioLogMonth_, radioLogYear_, radioLogQuery_})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                kindClicked();
        });

    // A chooser panel: an optional row of combos over its list.
    auto chooser = [left](const char* panel, QList<QComboBox**> combos, const char* const comboNames[],
                          QListWidget** list, const char* listName) {
        auto* p = named(new QWidget(left), panel);
        auto* v = new QVBoxLayout(p);
        v->setContentsMargins(0, 0, 0, 0);
        auto* h = new QHBoxLayout;
        for (int i = 0; i < combos.size(); ++i) {
            *combos[i] = named(new QComboBox(p), comboNames[i]);
            h->addWidget(*combos[i]);
        }
        v->addLayout(h);
        *list = named(new QListWidget(p), listName);
        v->addWidget(*list, 1);
        return p;
    };
    static const char* const dayCombos[] = {"cbYear01", "cbMonth01"};
    static const char* const weekCombos[] = {"cbYear02"};
    static const char* const monthCombos[] = {"cbYear03"};
    panelLogDay_ = chooser("panelLogDay", {&cbYear01_, &cbMonth01_}, dayCombos, &listDay01_, "listDay01");
    panelLogWeek_ = chooser("panelLogWeek", {&cbYear02_}, weekCombos, &listWeek02_, "listWeek02");
    panelLogMonth_ = chooser("panelLogMonth", {&cbYear03_}, monthCombos, &listMonth03_, "listMonth03");
    panelLogYear_ = chooser("panelLogYear", {}, nullptr, &listYear_, "listYear");
    // Both month lists hold 12 rows, so row i is month i+1.
    for (int m = 1; m <= 12; ++m) {
        cbMonth01_->addItem(dayChooserMonthText(m));
        listMonth03_->addItem(monthEntryText(m));
    }
    fillYears(cbYear01_);
    fillYears(cbYear02_);
    fillYears(cbYear03_);
    // listYear_ copies the day chooser's years, so in every year list and combo, row i is year
    // kFirstYear + i.
    for (int i = 0; i < cbYear01_->count(); ++i)
        listYear_->addItem(cbYear01_->itemText(i));
    for (QWidget* p : {panelLogDay_, panelLogWeek_, panelLogMonth_, panelLogYear_})
        l->addWidget(p, 1);

    editRadioLogQuery_ = named(new QLineEdit(left), "editRadioLogQuery");
    btnRadioLogQuery_ = named(new QPushButton(QStringLiteral("查询"), left), "btnRadioLogQuery");
    l->addWidget(editRadioLogQuery_);
    l->addWidget(btnRadioLogQuery_);

    rgDiaryShow_ = named(new QGroupBox(QStringLiteral("显示风格"), left), "rgDiaryShow");
    {
        auto* h = new QHBoxLayout(rgDiaryShow_);
        rbShowPlain_ = named(new QRadioButton(QStringLiteral("常规"), rgDiaryShow_), "rbDiaryPlain");
        rbShowCalendar_ = named(new QRadioButton(QStringLiteral("日历"), rgDiaryShow_), "rbDiaryCalendar");
        rbShowPlain_->setChecked(true);
        h->addWidget(rbShowPlain_);
        h->addWidget(rbShowCalendar_);
    }
    l->addWidget(rgDiaryShow_);
    btnLogExport_ = named(new QPushButton(QStringLiteral("导出"), left), "btnLogExport");
    l->addWidget(btnLogExport_);
    buildExportPanel(left);
    l->addWidget(panelLogExport_);
    outer->addWidget(left);

    // The right side: the plain view and the calendar view.
    pages_ = named(new QStackedWidget(this), "pgLogView");
    auto* plain = named(new QWidget(pages_), "tabLogPlain");
    {
        auto* v = new QVBoxLayout(plain);
        panelLogTitle_ = named(new QLabel(plain), "panelLogTitle");
        QFont f = panelLogTitle_->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 2);
        panelLogTitle_->setFont(f);
        v->addWidget(panelLogTitle_);
        v->addWidget(named(new QLabel(kPlanLabel, plain), "lbLogPlan"));
        memoPlan_ = named(new QPlainTextEdit(plain), "RzDBMemo7");
        v->addWidget(memoPlan_, 1);
        v->addWidget(named(new QLabel(kFactsLabel, plain), "lbLogFacts"));
        memoFacts_ = named(new QPlainTextEdit(plain), "RzDBMemo5");
        v->addWidget(memoFacts_, 1);
    }
    calendar_ = new TLogCalendar(env_.db, env_.prompts, pages_);
    pages_->addWidget(plain);
    pages_->addWidget(calendar_);
    outer->addWidget(pages_, 1);

    for (QPlainTextEdit* box : {memoPlan_, memoFacts_}) {
        connect(box, &QPlainTextEdit::textChanged, this, [this] { textEdited(); });
        box->installEventFilter(this);
        box->viewport()->installEventFilter(this);
    }

    // A new year or month rebuilds the day or week list before opening. The month view's year only
    // needs new bold marks, because its 12 rows stay the same.
    connect(cbYear01_, &QComboBox::activated, this, [this] { refillDays(); openChosen(); });
    connect(cbMonth01_, &QComboBox::activated, this, [this] { refillDays(); openChosen(); });
    connect(cbYear02_, &QComboBox::activated, this, [this] { refillWeeks(); openChosen(); });
    connect(cbYear03_, &QComboBox::activated, this, [this] { markNoted(); openChosen(); });
    for (QListWidget* list : {listDay01_, listWeek02_, listMonth03_, listYear_})
        connect(list, &QListWidget::currentRowChanged, this, [this](int) {
            // Rows set while loading_ is on, or before the build has finished, do not open a note.
            if (!loading_ && built_)
                openChosen();
        });
    // Fires both when the calendar button is checked and when it is unchecked, so styleChanged
    // handles both directions.
    connect(rbShowCalendar_, &QRadioButton::toggled, this, [this] { styleChanged(); });
    connect(btnRadioLogQuery_, &QPushButton::clicked, this, [this] { runSearch(); });
    connect(editRadioLogQuery_, &QLineEdit::returnPressed, this, [this] { runSearch(); });
    connect(btnLogExport_, &QPushButton::clicked, this, [this] {
        panelLogExport_->setVisible(true);
        clLogType_->setFocus();
    });

    // Start: the choosers on today.
    const QDate today = env_.today();
    // loading_ holds back the lists' currentRowChanged while the choosers are set to today.
    loading_ = true;
    cbYear01_->setCurrentIndex(today.year() - kFirstYear);
    cbMonth01_->setCurrentIndex(today.month() - 1);
    int weekYear = today.year();
    // Near the new year the ISO week year can differ from today's year (a late-December day can
    // fall in week 1 of the next year); the clamp keeps that year's index inside the combo.
    isoWeekOf(today, &weekYear);
    cbYear02_->setCurrentIndex(std::clamp(weekYear - kFirstYear, 0, cbYear02_->count() - 1));
    cbYear03_->setCurrentIndex(today.year() - kFirstYear);
    listMonth03_->setCurrentRow(today.month() - 1);
    listYear_->setCurrentRow(today.year() - kFirstYear);
    loading_ = false;
    refillDays();
    refillWeeks();
    // kindClicked runs while built_ is still false, so it only sets what is visible; the
    // constructor opens no note, and refresh() does that.
    kindClicked();
    built_ = true;
}

void TLogInfoPage::buildExportPanel(QWidget* parent) {
    panelLogExport_ = named(new QFrame(parent), "panelLogExport");
    panelLogExport_->setFrameShape(QFrame::StyledPanel);
    auto* v = new QVBoxLayout(panelLogExport_);
    auto* dates = new QHBoxLayout;
    btnLogDate_ = named(new QToolButton(panelLogExport_), "btnLogDate");
    btnLogDate_->setText(QStringLiteral("日期"));
    dtLog1_ = named(new QDateEdit(panelLogExport_), "dtLog1");
    dtLog2_ = named(new QDateEdit(panelLogExport_), "dtLog2");
    const QDate today = env_.today();
    for (QDateEdit* e : {dtLog1_, dtLog2_}) {
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        e->setCalendarPopup(true);
    }
    // The export range starts as the whole of today's year.
    dtLog1_->setDate(QDate(today.year(), 1, 1));
    dtLog2_->setDate(QDate(today.year(), 12, 31));
    dates->addWidget(btnLogDate_);
    dates->addWidget(dtLog1_, 1);
    v->addLayout(dates);
    auto* to = new QHBoxLayout;
    to->addWidget(new QLabel(QStringLiteral("到"), panelLogExport_));
    to->addWidget(dtLog2_, 1);
    v->addLayout(to);
    clLogType_ = named(new QListWidget(panelLogExport_), "clLogType");
    // Rows follow kLogKinds, so runExport maps a checked row i back to kLogKinds[i].
    for (LogKind k : kLogKinds) {
        auto* item = new QListWidgetItem(logKindText(k), clLogType_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    clLogContent_ = named(new QListWidget(panelLogExport_), "clLogContent");
    for (const QString& t : {QStringLiteral("计划愿景"), QStringLiteral("事实总结")}) {
        auto* item = new QListWidgetItem(t, clLogContent_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    clLogType_->setFixedHeight(84);
    clLogContent_->setFixedHeight(44);
    v->addWidget(clLogType_);
    v->addWidget(clLogContent_);
    auto* buttons = new QHBoxLayout;
    auto* run = named(new QPushButton(QStringLiteral("导出"), panelLogExport_), "btnLogExportRun");
    auto* cancel = named(new QPushButton(QStringLiteral("取消"), panelLogExport_), "btnLogExportCancel");
    buttons->addWidget(run);
    buttons->addWidget(cancel);
    v->addLayout(buttons);
    dateMenu_ = new reports::TDateMenu(panelLogExport_);
    dateMenu_->attach(btnLogDate_, dtLog1_, dtLog2_, nullptr);
    connect(run, &QPushButton::clicked, this, [this] { runExport(); });
    connect(cancel, &QPushButton::clicked, panelLogExport_, &QWidget::hide);
    panelLogExport_->hide();
}

void TLogInfoPage::fillYears(QComboBox* box) {
    // At least five years ahead of today, whatever the clock says.
    const int last = std::max(2030, env_.today().year() + 5);
    for (int y = kFirstYear; y <= last; ++y)
        box->addItem(yearEntryText(y));
}

// Only refreshes the bold marks; opening a note is left to refresh().
void TLogInfoPage::load() { markNoted(); }

void TLogInfoPage::refresh() { openChosen(); }

bool TLogInfoPage::calendarShown() const { return pages_->currentWidget() == calendar_; }

void TLogInfoPage::kindClicked() {
    // The previous mode is kept so that leaving the query can hide its results.
    const bool wasQuery = queryMode_;
    queryMode_ = radioLogQuery_->isChecked();
    // Query mode leaves kind_ unchanged, so leaving it returns to the last kind.
    if (radioLogDay_->isChecked())
        kind_ = LogKind::Day;
    else if (radioLogWeek_->isChecked())
        kind_ = LogKind::Week;
    else if (radioLogMonth_->isChecked())
        kind_ = LogKind::Month;
    else if (radioLogYear_->isChecked())
        kind_ = LogKind::Year;
    panelLogDay_->setVisible(!queryMode_ && kind_ == LogKind::Day);
    panelLogWeek_->setVisible(!queryMode_ && kind_ == LogKind::Week);
    panelLogMonth_->setVisible(!queryMode_ && kind_ == LogKind::Month);
    panelLogYear_->setVisible(!queryMode_ && kind_ == LogKind::Year);
    editRadioLogQuery_->setVisible(queryMode_);
    btnRadioLogQuery_->setVisible(queryMode_);
    rgDiaryShow_->setVisible(!queryMode_);
    btnLogExport_->setVisible(!queryMode_);
    if (queryMode_) {
        // Entering the query saves the open note first. queryMode_ is already set here, so the
        // forced switch to plain style reaches openChosen and stops there.
        savePending();
        panelLogExport_->hide();
        // The results show their texts in the plain boxes.
        if (rbShowCalendar_->isChecked())
            rbShowPlain_->setChecked(true);
        editRadioLogQuery_->setFocus();
        return;
    }
    if (wasQuery)
        hideSearchResults();
    if (built_)
        openChosen();
}

void TLogInfoPage::refillDays() {
    const QDate today = env_.today();
    // An index below 0 (no selection yet) counts as the first year or month.
    const int year = kFirstYear + std::max(0, cbYear01_->currentIndex());
    const int month = std::max(0, cbMonth01_->currentIndex()) + 1;
    const int days = QDate(year, month, 1).daysInMonth();
    // Restores the caller's loading_ rather than clearing it, so a call made inside another
    // loading block stays quiet.
    const bool was = loading_;
    loading_ = true;
    listDay01_->clear();
    for (int d = 1; d <= days; ++d)
        listDay01_->addItem(dayEntryText(d));
    // Selects today's day of the month, cut to the month's length: a 31st shown in a 30-day month
    // selects row 29, the 30th.
    listDay01_->setCurrentRow(std::min(today.day(), days) - 1);
    loading_ = was;
    markNoted();
}

void TLogInfoPage::refillWeeks() {
    int currentWeek = isoWeekOf(env_.today());
    const int year = kFirstYear + std::max(0, cbYear02_->currentIndex());
    const bool was = loading_;
    loading_ = true;
    listWeek02_->clear();
    for (const WeekEntry& w : weekList(year))
        listWeek02_->addItem(w.text);
    // Today's ISO week number is cut to the rows listed: week 53 in a list of 52 rows selects row
    // 51.
    listWeek02_->setCurrentRow(std::min(currentWeek, listWeek02_->count()) - 1);
    loading_ = was;
    markNoted();
}

void TLogInfoPage::markNoted() {
    // Nothing is bolded without an open connection.
    if (!env_.db.isOpen())
        return;
    const int dayYear = kFirstYear + std::max(0, cbYear01_->currentIndex());
    const QDate month(dayYear, std::max(0, cbMonth01_->currentIndex()) + 1, 1);
    // One query per list, for the periods noted between the first and last shown; day row i is the
    // month's 1st plus i days.
    const QSet<QDate> days = notedPeriods(env_.db, LogKind::Day, month, month.addMonths(1).addDays(-1));
    for (int i = 0; i < listDay01_->count(); ++i)
        setBold(listDay01_, i, days.contains(month.addDays(i)));
    const int weekYear = kFirstYear + std::max(0, cbYear02_->currentIndex());
    // Week row i stands for the Monday 7 × i days after the Monday of ISO week 1; the range ends
    // the day before the Monday after the last row.
    const QDate firstMonday = isoWeekMonday(weekYear, 1);
    const QSet<QDate> weeks = notedPeriods(env_.db, LogKind::Week, firstMonday,
                                           firstMonday.addDays(7 * listWeek02_->count() - 1));
    for (int i = 0; i < listWeek02_->count(); ++i)
        setBold(listWeek02_, i, weeks.contains(firstMonday.addDays(7 * i)));
    const int monthYear = kFirstYear + std::max(0, cbYear03_->currentIndex());
    const QSet<QDate> months =
        notedPeriods(env_.db, LogKind::Month, QDate(monthYear, 1, 1), QDate(monthYear, 12, 31));
    // Month row i stands for the 1st of month i+1.
    for (int i = 0; i < 12; ++i)
        setBold(listMonth03_, i, months.contains(QDate(monthYear, i + 1, 1)));
}

QDate TLogInfoPage::chosenDay() {
    switch (kind_) {
    case LogKind::Day: {
        if (listDay01_->currentRow() < 0)
            listDay01_->setCurrentRow(0);
        const int year = kFirstYear + cbYear01_->currentIndex();
        return QDate(year, cbMonth01_->currentIndex() + 1, 1).addDays(listDay01_->currentRow());
    }
    case LogKind::Week: {
        // Setting the row under loading_ keeps currentRowChanged from reopening a note from inside
        // this call.
        if (listWeek02_->currentRow() < 0) {
            loading_ = true;
            listWeek02_->setCurrentRow(0);
            loading_ = false;
        }
        // Row r is ISO week r+1, returned as its Monday.
        return isoWeekMonday(kFirstYear + cbYear02_->currentIndex(), listWeek02_->currentRow() + 1);
    }
    case LogKind::Month:
        // Months and years fall back to the first row when none is selected.
        return QDate(kFirstYear + cbYear03_->currentIndex(), std::max(0, listMonth03_->currentRow()) + 1, 1);
    case LogKind::Year: return QDate(kFirstYear + std::max(0, listYear_->currentRow()), 1, 1);
    }
    return {};
}

void TLogInfoPage::openChosen() {
    // Query results are shown through showSearchRow instead, and a closed connection opens
    // nothing.
    if (queryMode_ || !env_.db.isOpen())
        return;
    if (!savePending())
        return; // the text stays where the user can see it
    const QDate day = chosenDay();
    // The calendar builds its cells around the day and the plain boxes keep their last note; only
    // the title follows the choice.
    if (calendarShown()) {
        calendar_->build(kind_, day);
        const PeriodTitle t = periodTitle(kind_, day, env_.today());
        setTitle(t.text, t.tense);
        return;
    }
    // The tense colour of the title compares the period with today.
    const PeriodTitle t = periodTitle(kind_, day, env_.today());
    showNote(loadNote(env_.db, kind_, day), t.text, t.tense);
}

void TLogInfoPage::showNote(const DiaryNote& note, const QString& title, Tense tense) {
    // note_ records which period the boxes now belong to; dirty_ and the timer are reset because
    // the boxes are about to hold saved text.
    note_ = note;
    dirty_ = false;
    autoSave_.stop();
    // loading_ keeps textEdited from treating the textChanged signals of these setPlainText calls
    // as edits.
    loading_ = true;
    memoPlan_->setPlainText(note.plan);
    memoFacts_->setPlainText(note.facts);
    loading_ = false;
    setTitle(title, tense);
}

void TLogInfoPage::setTitle(const QString& text, Tense tense) {
    panelLogTitle_->setText(text);
    QPalette p = panelLogTitle_->palette();
    p.setColor(QPalette::WindowText, tenseColour(tense));
    panelLogTitle_->setPalette(p);
}

void TLogInfoPage::textEdited() {
    // Before any note is shown the date is invalid, so typing then marks nothing.
    if (loading_ || !note_.date.isValid())
        return;
    dirty_ = true;
    autoSave_.start();
}

bool TLogInfoPage::savePending() {
    autoSave_.stop();
    bool ok = true;
    // The calendar's cells are flushed too when it is shown, and both outcomes combine in the
    // return value.
    if (calendarShown())
        ok = calendar_->flush();
    // With nothing to write, the result is the calendar's, or true.
    if (!dirty_ || !note_.date.isValid() || !env_.db.isOpen())
        return ok;
    try {
        const QString plan = memoPlan_->toPlainText();
        const QString facts = memoFacts_->toPlainText();
        // saveNote gets the known id and returns the one to keep; note_ then holds exactly what
        // was written.
        const SaveResult r = saveNote(env_.db, note_.kind, note_.date, plan, facts, note_.id);
        note_.id = r.id;
        note_.plan = plan;
        note_.facts = facts;
        dirty_ = false;
    } catch (const store::DbError& e) {
        // On failure dirty_ stays set and false is returned, so callers that would replace the
        // boxes stop.
        env_.prompts.warn(kMsgSaveFailed + QLatin1Char('\n') + e.message());
        return false;
    }
    return ok;
}

void TLogInfoPage::styleChanged() {
    if (rbShowCalendar_->isChecked()) {
        // The plain note first, so the calendar reads what was typed.
        if (!savePending()) {
            // If the save fails, the view goes back to plain style and the unsaved text stays in
            // the boxes.
            QSignalBlocker block(rbShowPlain_);
            rbShowPlain_->setChecked(true);
            return;
        }
        pages_->setCurrentWidget(calendar_);
        openChosen();
        return;
    }
    if (calendarShown()) {
        // Leaving the calendar saves and frees its cells, then reloads the plain note, which may
        // have been changed in a cell.
        calendar_->clear();
        pages_->setCurrentIndex(0);
        openChosen();
    }
}

void TLogInfoPage::runSearch() {
    if (!savePending())
        return;
    // The results window is made once, with the main window as its parent when one is given,
    // otherwise this page's window.
    if (!results_) {
        results_ = new TLogQueryForm(env_.db, env_.hub, env_.mainWindow ? env_.mainWindow : window());
        connect(results_, &TLogQueryForm::rowMoved, this, [this](qint64 id) {
            // A router set from outside takes the chosen row; otherwise the note opens on this
            // page.
            if (router_)
                router_(id);
            else
                showSearchRow(id);
        });
    }
    results_->run(editRadioLogQuery_->text());
}

void TLogInfoPage::showSearchRow(qint64 id) {
    if (!savePending())
        return;
    const std::optional<DiaryNote> note = loadNoteById(env_.db, id);
    // A row whose note can no longer be loaded is ignored, and the boxes stay as they were.
    if (!note)
        return;
    const PeriodTitle t = periodTitle(note->kind, note->date, env_.today());
    // Search results are titled with kind and date instead of the period title, but keep the
    // period's tense colour.
    showNote(*note, logKindText(note->kind) + QLatin1Char(' ') + logDateDisplay(note->kind, note->date), t.tense);
}

void TLogInfoPage::hideSearchResults() {
    if (results_)
        results_->hide();
}

void TLogInfoPage::openViewer(QPlainTextEdit* box) {
    // The viewer only opens over a note that is shown.
    if (!note_.date.isValid())
        return;
    // When editBox returns true, the text is saved at once.
    if (TShowMemoForm::editBox(box, env_.mainWindow ? env_.mainWindow : window()))
        savePending();
}

void TLogInfoPage::runExport() {
    DiaryExport request;
    request.from = dtLog1_->date();
    request.to = dtLog2_->date();
    for (int i = 0; i < clLogType_->count(); ++i)
        if (clLogType_->item(i)->checkState() == Qt::Checked)
            request.kinds.append(kLogKinds[i]);
    // Content row 0 is the plan and row 1 the facts, in the order they were added.
    request.plan = clLogContent_->item(0)->checkState() == Qt::Checked;
    request.facts = clLogContent_->item(1)->checkState() == Qt::Checked;
    if (const auto refusal = checkExport(request)) {
        env_.prompts.warn(*refusal);
        (request.kinds.isEmpty() ? clLogType_ : clLogContent_)->setFocus();
        return;
    }
    const std::optional<QString> path = env_.prompts.chooseFile(QStringLiteral("TXT"), true, QStringLiteral("记事"));
    // A cancelled or empty choice exports nothing.
    if (!path || path->isEmpty())
        return;
    savePending(); // the file holds what was just typed
    const ExportResult r = exportNotes(env_.db, request, *path);
    if (!r.ok) {
        env_.prompts.warn(r.message);
        return;
    }
    // The panel only closes on success, so a failed export can be run again with the same choices.
    panelLogExport_->hide();
    env_.prompts.info(r.message);
}

void TLogInfoPage::diaryChanged() {
    // Bold marks follow every change, even while the user is typing.
    markNoted();
    // Another writer changed the note shown: show its texts unless the user is writing.
    if (dirty_ || !note_.date.isValid() || calendarShown())
        return;
    // The note is looked up by its id when it has one, and otherwise by kind and date.
    const std::optional<DiaryNote> byId = note_.id != 0 ? loadNoteById(env_.db, note_.id) : std::nullopt;
    const DiaryNote now = byId ? *byId : loadNote(env_.db, note_.kind, note_.date);
    // When the texts already match, only the id is taken and the boxes are left untouched.
    if (now.plan == memoPlan_->toPlainText() && now.facts == memoFacts_->toPlainText()) {
        note_.id = now.id;
        return;
    }
    // loading_ keeps this replacement from counting as an edit.
    loading_ = true;
    note_.id = now.id;
    note_.plan = now.plan;
    note_.facts = now.facts;
    memoPlan_->setPlainText(now.plan);
    memoFacts_->setPlainText(now.facts);
    loading_ = false;
}

bool TLogInfoPage::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        // Double clicks arrive at the viewport, which is why the filter is installed there too;
        // the event is consumed so the box does not also handle it.
        if (watched == memoPlan_->viewport() || watched == memoFacts_->viewport()) {
            openViewer(watched == memoPlan_->viewport() ? memoPlan_ : memoFacts_);
            return true;
        }
        break;
    case QEvent::FocusOut:
        if (watched == memoPlan_ || watched == memoFacts_)
            savePending();
        break;
    case QEvent::WindowDeactivate:
    case QEvent::Close:
    case QEvent::Hide:
        // watchedWindow_ is a guarded pointer, so a window that is gone reads as null and never
        // matches.
        if (watched == watchedWindow_.data())
            savePending();
        break;
    case QEvent::WindowStateChange:
        // Only a change into the minimised state saves.
        if (watched == watchedWindow_.data() && watchedWindow_->isMinimized())
            savePending();
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void TLogInfoPage::showEvent(QShowEvent* event) {
    // The window around the page: its deactivation, minimising and closing save the note.
    if (window() != watchedWindow_.data()) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = window();
        // A page that is its own window gets no filter on itself; its hideEvent saves instead.
        if (watchedWindow_.data() != this)
            watchedWindow_->installEventFilter(this);
    }
    QWidget::showEvent(event);
}

void TLogInfoPage::hideEvent(QHideEvent* event) {
    // Hiding the page saves the note and hides its search results as well.
    savePending();
    hideSearchResults();
    QWidget::hideEvent(event);
}

} // namespace tavenor::organizer
