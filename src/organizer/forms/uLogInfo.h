#pragma once
// TLogInfoPage: the 记事 page. The user picks a kind ("日记", "周记", "月记", "年记") and a period
// in the chooser of that kind, and writes the note's plan ("计划, 愿景", `RzDBMemo7`) and facts
// ("事实, 总结", `RzDBMemo5`). The title line names the period relative to today (black past,
// blue current, red future). "查询" searches every note (results in TLogQueryForm, whose current
// row the page shows); "日历" shows the calendar view (TLogCalendar); "导出" opens the export
// panel. A double click on either box opens the memo viewer (TShowMemoForm).
//
// Writing is kept as typed: the note is saved two seconds after typing stops, when a box or
// the window loses the focus, when the window is minimised or closed, when the page is left
// and before any other period, view or search is opened. The day, week and month lists show
// the periods that hold a note in bold. The page follows every change of the diary through the
// change hub.

#include "organizer/Diary.h"
#include "uLogQuery.h"

#include <QDate>
#include <QPointer>
#include <QSqlDatabase>
#include <QTimer>
#include <QWidget>
#include <functional>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class QGroupBox;

namespace tavenor::store {
class ChangeHub;
class UserPrompts;
} // namespace tavenor::store

namespace tavenor::reports {
class TDateMenu;
}

namespace tavenor::organizer {

class TLogCalendar;

struct TDiaryEnv {
    QSqlDatabase db;
    store::ChangeHub& hub;
    store::UserPrompts& prompts;
    // The window the memo viewer is centred on and the results window belongs to.
    QWidget* mainWindow = nullptr;
    // Today; tests pass a fixed day.
    std::function<QDate()> today = [] { return QDate::currentDate(); };
};

class TLogInfoPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAutoSaveMs = 2000;
    static constexpr int kFirstYear = 2000;

    explicit TLogInfoPage(TDiaryEnv env, QWidget* parent = nullptr);
    ~TLogInfoPage() override;

    // The first visit: marks the periods that hold a note. Every visit (refresh): opens the
    // chosen period, saving the note written before.
    void load();
    void refresh();

    // Saves the note being written; false when the save failed (the text stays in the boxes).
    bool savePending();

    // Shows the search row `id` (the handler of message 1130): its kind and date in the title,
    // its texts in the boxes.
    void showSearchRow(qint64 id);
    // Where a move in the search results goes; by default straight to showSearchRow(). The
    // main window routes it through its message 1130.
    void setSearchRowRouter(std::function<void(qint64)> router) { router_ = std::move(router); }

    // Hides the search results (leaving the page or search mode).
    void hideSearchResults();

    // What the page shows now (tests and the title).
    LogKind kind() const { return kind_; }
    QDate noteDate() const { return note_.date; }
    qint64 noteId() const { return note_.id; }
    bool calendarShown() const;
    TLogCalendar* calendar() const { return calendar_; }
    TLogQueryForm* searchResults() const { return results_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void buildExportPanel(QWidget* parent);
    void fillYears(QComboBox* box);
    void kindClicked();
    void refillDays();
    void refillWeeks();
    void markNoted();
    QDate chosenDay();
    void openChosen();
    void showNote(const DiaryNote& note, const QString& title, Tense tense);
    void setTitle(const QString& text, Tense tense);
    void textEdited();
    void styleChanged();
    void runSearch();
    void openViewer(QPlainTextEdit* box);
    void runExport();
    void diaryChanged();

    TDiaryEnv env_;
    LogKind kind_ = LogKind::Day;
    bool queryMode_ = false;
    DiaryNote note_;     // the note the boxes edit (date invalid: none)
    bool dirty_ = false;
    bool loading_ = false;
    bool built_ = false;
    QTimer autoSave_;
    QPointer<QWidget> watchedWindow_;
    std::function<void(qint64)> router_;

    QRadioButton* radioLogDay_;
    QRadioButton* radioLogWeek_;
    QRadioButton* radioLogMonth_;
    QRadioButton* radioLogYear_;
    QRadioButton* radioLogQuery_;
    QWidget* panelLogDay_;
    QComboBox* cbYear01_;
    QComboBox* cbMonth01_;
    QListWidget* listDay01_;
    QWidget* panelLogWeek_;
    QComboBox* cbYear02_;
    QListWidget* listWeek02_;
    QWidget* panelLogMonth_;
    QComboBox* cbYear03_;
    QListWidget* listMonth03_;
    QWidget* panelLogYear_;
    QListWidget* listYear_;
    QGroupBox* rgDiaryShow_;
    QRadioButton* rbShowPlain_;
    QRadioButton* rbShowCalendar_;
    QLineEdit* editRadioLogQuery_;
    QPushButton* btnRadioLogQuery_;
    QPushButton* btnLogExport_;
    QStackedWidget* pages_;
    QLabel* panelLogTitle_;
    QPlainTextEdit* memoPlan_;  // RzDBMemo7
    QPlainTextEdit* memoFacts_; // RzDBMemo5
    TLogCalendar* calendar_;
    QPointer<TLogQueryForm> results_;

    QFrame* panelLogExport_;
    QToolButton* btnLogDate_;
    QDateEdit* dtLog1_;
    QDateEdit* dtLog2_;
    QListWidget* clLogType_;
    QListWidget* clLogContent_;
    reports::TDateMenu* dateMenu_;
};

} // namespace tavenor::organizer
