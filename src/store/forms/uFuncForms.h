#pragma once
// The common dialogs of the program and small helpers for trees, grids and pop-ups. The logic
// behind them (file kinds, tree nodes, pop-up placement) is in store/uFunc.h and
// store/TreeNodeSort.h.

#include "store/TreeNodeSort.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavenor::store {

// Message boxes, modal for the whole application. The boxes are named "MessageBox".
// The width a window needs for its whole title in a title bar (the program's name that the
// window manager adds, and the title-bar buttons, included).
int titleBarWidth(const QWidget& window);
void infoBox(QWidget* parent, const QString& text); // "友情提示", information icon, "确定"
void warnBox(QWidget* parent, const QString& text); // "友情提示", warning icon, "确定"
void warnBox(QWidget* parent, const QString& text, const QString& title); // a title of its own
// "询问", "是"/"否" with "否" the default (Enter) and Esc; true on "是".
bool askBox(QWidget* parent, const QString& text);

// The input box: the prompt as a word-wrapped label above one edit field of at most 255
// characters, pre-filled and selected, and the buttons "确定" (default) and "取消". Centred on
// the screen and kept on top; its width follows the average character width of a 9-point font.
class TInputBoxForm : public QDialog {
public:
    TInputBoxForm(QWidget* parent, const QString& caption, const QString& prompt,
                  const QString& value, bool hideInput);
    QString value() const;

private:
    QLabel* lbPrompt_;
    QLineEdit* edInput_;
    QPushButton* btnOK_;
    QPushButton* btnCancel_;
};

// Shows the input box; true when "确定" was chosen, and `value` then holds the new text.
bool inputBox(QWidget* parent, const QString& caption, const QString& prompt, QString& value,
              bool hideInput = false);

// Runs `work` on a thread of its own while this thread shows the busy cursor and keeps its
// windows painting; clicks and keys wait until the work is done. For work of a second or so
// that touches no window and no database connection (password hashing).
void runWhilePainting(const std::function<void()>& work);

// Makes `combo` an editable field whose list only suggests: what is typed is kept exactly as
// typed (no inline completion, nothing added to the list); the suggestions are offered in its
// drop-down list. Every editable combo of the program is made this way.
void makeSuggestionCombo(QComboBox* combo);

// A window's title line: `text` in bold, six points larger than the window's font.
QLabel* newTitleLabel(QWidget* parent, const QString& objectName, const QString& text = QString());
// The date and time of a posting: "yyyy-MM-dd HH:mm:ss" with a calendar to pick from. It holds
// a stored moment in UTC: set it with Moment::toEditable, read it with Moment::fromEditable.
QDateTimeEdit* newBusiDateEdit(QWidget* parent, const QString& objectName);
// File dialogs by kind (see fileDialogSpec): `fileName` is the initial name in and the chosen
// file out. False, without showing anything, for an unknown kind; false when cancelled. The
// dialogs are Qt's own (named "FileDialog"), so they look alike on every desktop.
bool openFileDialog(QWidget* parent, const QString& kind, QString& fileName);
// The folder of the last file saved through a save dialog of this run; the next save dialog
// opens there.
QString lastSaveFolder();
void rememberSaveFolder(const QString& savedFile);
bool saveFileDialog(QWidget* parent, const QString& kind, QString& fileName);

// Fills the tree control with the nodes (each item's key in Qt::UserRole); `images` are the
// icons by image index, when the caller has any.
void fillTreeWidget(QTreeWidget* tree, const std::vector<TreeNode>& nodes,
                    const QList<QIcon>& images = {});
// The last item, in the order shown, whose key equals `key`; nullptr when none.
QTreeWidgetItem* findTreeItemByKey(QTreeWidget* tree, qlonglong key);
// The key of the selected item, -1 when nothing is selected.
qlonglong selectedKey(const QTreeWidget* tree);

// For a grid over a QSqlQueryModel (or QSqlTableModel): the model column of the first column,
// in the order shown, bound to the field; -1 when none.
int columnByFieldName(const QTableView* grid, const QString& field);
// The integer in the field of the current row; -1 when the grid has no query model, the query
// no such field, there is no current row, or the value is null.
int currentRowInt(const QTableView* grid, const QString& field);

// Moves a top-level window over the middle of `over` (or of the screen), wholly inside the
// available geometry of that screen: its title bar never sits above the screen.
void placeOnScreen(QWidget* window, const QWidget* over);
// Moves and sizes the pop-up window to open at the control (see placePopup in uFunc.h), within
// the available geometry of the control's screen.
void placePopup(QWidget* control, QWidget* popup);

} // namespace tavenor::store
