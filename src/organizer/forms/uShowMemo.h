#pragma once
// TShowMemoForm: the memo viewer. A larger editor for the text of a memo box (the diary's two
// boxes, and the memo boxes of contacts, bookmarks, plans and the investment pages): a
// borderless modal window of 700 × 447 centred on the main window, the text with a vertical
// scroll bar and "OK" as the default button. What the user leaves in the viewer goes back into
// the box it was opened on, however the viewer is closed, as one undoable edit of that box, so
// the box's own saving takes it to the field.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace tavenor::organizer {

class TShowMemoForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 700;
    static constexpr int kHeight = 447;

    // `mainWindow` is the window the viewer is centred on (nullptr: the screen).
    explicit TShowMemoForm(QWidget* mainWindow = nullptr);

    void setText(const QString& text);
    QString text() const;
    QPlainTextEdit* editor() const { return memo_; }

    // Shows the viewer modally on the text of `box` and puts the result back into the box.
    // True when the box's text changed.
    static bool editBox(QPlainTextEdit* box, QWidget* mainWindow = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* mainWindow_;
    QPlainTextEdit* memo_;
    QPushButton* ok_;
};

} // namespace tavenor::organizer
