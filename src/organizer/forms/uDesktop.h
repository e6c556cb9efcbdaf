#pragma once
// TDesktopForm: "桌面管理", the desktop panel. A tool window on top with four pages chosen by
// side buttons ("搜索", "提醒", "桌面", "设置"):
// - search: a box with the earlier terms of the chosen kind, "网页" (the browser with the search
//   address of the setting Desktop/SearchUrl), "文件" (file names under the home folder), "数据"
//   (the data search, in the shared grid "结果"); "搜 索" or Enter runs it;
// - reminders: "今日提醒" or "全部" in the shared grid ("时间", "标题"), paused rows pale with
//   green text, the popup "增加", "删除", "修改" (double click = "修改") opening
//   TWarnInfoEditForm; the list follows every change of the reminders (the change hub);
// - desktop: the files of the XDG desktop folder as icons or a list; "桌面(隐藏)" is shown
//   disabled (a Linux desktop keeps its icons and panels to itself);
// - settings: always on top, start with the session, the start face, the notes and picture of
//   the desktop icon, and "提醒时播放声音".
// "记账理财" and "关闭软件" at the bottom. The panel hides itself when it loses the focus more
// than 1000 ms after it was activated.

#include "organizer/Reminders.h"

#include <QElapsedTimer>
#include <functional>
#include <QSqlDatabase>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QListView;
class QListWidget;
class QMenu;
class QRadioButton;
class QStackedWidget;

namespace tavenor::store {
class ChangeHub;
class DataGrid;
class UserPrompts;
} // namespace tavenor::store

namespace tavenor::organizer {

class TWarnInfoEditForm;

class TDesktopForm : public QWidget {
    Q_OBJECT
public:
    enum class Page { Search = 0, Reminders = 1, Desktop = 2, Settings = 3 };
    TDesktopForm(const QSqlDatabase& db, store::ChangeHub& hub, store::UserPrompts& prompts,
                 QWidget* parent = nullptr);

    // Shows the panel on a page, in front.
    void showPage(Page page);
    Page page() const;

    // The reminder page.
    void showToday(bool today);
    void addReminder();
    void changeReminder();
    void deleteReminder();
    store::DataGrid* reminderGrid() const { return warnGrid_; }
    TWarnInfoEditForm* editForm() const { return edit_; }

    // The search page: runs the search of the box's text for the chosen kind.
    void search();
    store::DataGrid* searchGrid() const { return searchGrid_; }
    // Where "文件" looks (the home folder; tests hand in a folder of their own).
    void setFileRoot(const QString& root) { fileRoot_ = root; }

    // The clock of "今日提醒" and of new reminders (tests fix it).
    void setClock(std::function<Moment()> clock) { clock_ = std::move(clock); }

    // The application title for "关闭软件".
    void setAppTitle(const QString& title) { appTitle_ = title; }

Q_SIGNALS:
    void showMainRequested(); // "记账理财"
    void closeRequested();    // "关闭软件" confirmed
    void hiddenByFocus();     // lost the focus: the desktop icon shows again

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeSearchPage();
    QWidget* makeReminderPage();
    QWidget* makeDesktopPage();
    QWidget* makeSettingsPage();
    void reloadReminders();
    void kindChanged();
    int searchKind() const;
    void saveHistory(int kind);
    qint64 currentReminder() const;

    // The program's connection itself (TDM's), never a copy: a reopened file is seen, and
    // closing the file leaves no connection in use.
    const QSqlDatabase& db_;
    store::UserPrompts& prompts_;
    QString fileRoot_;
    std::function<Moment()> clock_ = &Moment::now;
    QString appTitle_ = QStringLiteral("Tavenor");
    QStackedWidget* pages_ = nullptr;
    // search
    QComboBox* searchBox_ = nullptr;
    QButtonGroup* searchKinds_ = nullptr;
    store::DataGrid* searchGrid_ = nullptr;
    QListWidget* fileList_ = nullptr;
    QStringList history_[3];
    // reminders
    QRadioButton* today_ = nullptr;
    QLabel* warnTitle_ = nullptr;
    store::DataGrid* warnGrid_ = nullptr;
    QMenu* warnMenu_ = nullptr;
    TWarnInfoEditForm* edit_ = nullptr;
    // focus
    QElapsedTimer activated_;
};

} // namespace tavenor::organizer
