#pragma once
// TFinaReportForm ("财务日报", "财务月报", "财务年报"): the secretary Tibbe reads the report of a
// day, month or year line by line into edReport, one step every 800 ms (Timer1, the counter
// starting at -4: four ticks of waiting with her picture shown, then steps 1 to 20). "展示"
// reads the chosen period again; Esc, a click in the text or "全部显示" say the remaining steps
// at once. Once finished the report can be copied, saved as .txt or .htm and printed, and the link
// lbPic sends the secretary away with two farewell lines.
//
// TFinaReportPicForm: the secretary's picture, frameless and on top 50 pixels right of and 80
// below the report window's corner; inside the report window where the desktop does not let a
// program place its windows (Wayland).

#include "reports/NarrativeReport.h"
#include "store/UserPrompts.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTextEdit;
class QTimer;

namespace tavenor::reports {

inline constexpr int kReportTickMs = 800;
inline const QString kMsgReportNotSaved = QStringLiteral("报表不能保存到文件：");
inline constexpr int kReportStartStep = -4;

struct TReportEnv {
    QSqlDatabase db;
    QString caption;  // the main window's caption
    QString userName;
    QString contactMail; // where the farewell sends remarks (store::contactMail)
    QString webSite;     // store::siteUrl
    store::UserPrompts* prompts = nullptr; // the save dialog; none: nothing to save
};

class TFinaReportPicForm : public QWidget {
    Q_OBJECT
public:
    explicit TFinaReportPicForm(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TFinaReportForm : public QDialog {
    Q_OBJECT
public:
    TFinaReportForm(TReportEnv env, ReportKind kind, QWidget* parent = nullptr);
    ~TFinaReportForm() override;

    ReportKind kind() const { return kind_; }
    int step() const { return step_; }
    bool finished() const { return step_ >= kReportLastStep; }
    QTimer* timer() const { return timer_; }
    TFinaReportPicForm* picture() const { return pic_; }
    // The report's lines so far.
    QStringList lines() const { return lines_; }

    // One tick of Timer1.
    void tick();
    // "展示": the chosen period from the start (the greeting is not repeated).
    void showPeriod();
    // The remaining steps at once.
    void finishNow();
    // The link: the picture goes, the farewell lines come.
    void dismissSecretary();
    // The finished report as plain text or as a page (.htm); false when the file could not be
    // written.
    bool saveTo(const QString& path) const;
    void copyText() const;
    // The finished report in the print preview.
    void printReport();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void addLine(const QString& line);
    void placePicture();
    ReportRequest request() const;

    TReportEnv env_;
    ReportKind kind_;
    QTextEdit* edReport_;
    QDateEdit* dtBusiDate_;
    QComboBox* dtBusiYear_;
    QComboBox* dtBusiMonth_;
    QPushButton* btnShow_;
    QPushButton* btnAll_;
    QPushButton* btnCopy_;
    QPushButton* btnSave_;
    QPushButton* btnPrint_;
    QLabel* lbPic_;
    QTimer* timer_;
    TFinaReportPicForm* pic_;
    QDate period_;
    QStringList lines_;
    int step_ = kReportStartStep;
    bool greeted_ = false;
};

} // namespace tavenor::reports
