#pragma once
// TPosSetForm "POS销售设置": the cashier's settings on four pages chosen from the side list
// "设置项目" (输入匹配, 热键, 小票打印, 其它; "列属性" asks the cashier for its column chooser).
// "保存(&Y)" checks and stores the page shown, only that page, and says "保存成功!"; a refused
// page (a hot key twice, a bare letter) says why and stores nothing. "关闭(&C)" closes.
//
// A hot-key field takes the key pressed in it (with Ctrl, Alt, Shift) as its stored code;
// Backspace or Delete alone empties it.

#include "trade/PosSettings.h"

#include <QDialog>
#include <QLineEdit>
#include <array>

class QComboBox;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QStackedWidget;

namespace tavenor::store {
class UserPrompts;
}

namespace tavenor::trade {

class THotKeyEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit THotKeyEdit(QWidget* parent = nullptr);
    int code() const { return code_; }
    void setCode(int code);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int code_ = 0;
};

class TPosSetForm : public QDialog {
    Q_OBJECT
public:
    TPosSetForm(const QSqlDatabase& db, store::UserPrompts& prompts, QWidget* parent = nullptr);

    // Fills the pages from the settings and shows the first page.
    void load(const PosSettings& settings);
    void showPage(PosPage page);
    PosPage currentPage() const;
    // "保存(&Y)": true when the page was stored.
    bool save();
    // The settings as stored (after the saves made in this window).
    const PosSettings& settings() const { return settings_; }

Q_SIGNALS:
    void columnsRequested();
    void saved(const tavenor::trade::PosSettings& settings);

private:
    PosSettings gathered() const;

    const QSqlDatabase& db_;
    store::UserPrompts& prompts_;
    PosSettings settings_;
    QListWidget* lstItems_;
    QStackedWidget* pages_;
    std::array<QComboBox*, 5> cbMatch_{};
    std::array<THotKeyEdit*, kPosActionCount> edHotKey_{};
    QRadioButton* rbPrint_;
    QRadioButton* rbNoPrint_;
    QLineEdit* edPrintTitle_;
    QPlainTextEdit* mmPrintFooter_;
    QComboBox* cbPrinter_;
    QComboBox* cbPaperWidth_;
    QComboBox* cbPanel1_;
    QComboBox* cbPanel2_;
    QComboBox* cbChangeStep_;
};

} // namespace tavenor::trade
