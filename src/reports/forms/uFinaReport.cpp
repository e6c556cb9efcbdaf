/*
 * Draws the secretary picture and runs the report dialog, which reads a day, month or year report
 * into a read-only text box step by step. The constructor builds the period controls and shows
 * only those that fit the kind. It also sets up a single-shot timer whose tick asks
 * reportStepLines for one step's lines and rearms itself until finished() holds; showEvent starts
 * this once, with the greeting. Each line goes into lines_, which copy, save and print read, and
 * also into the text box as escaped HTML. On Wayland the picture is a child of the dialog;
 * elsewhere it is a separate top-level window that placePicture keeps beside the dialog on every
 * move.
 */
#include "uFinaReport.h"

#include "store/Moment.h"
#include "store/forms/GridPrint.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace tavenor::reports {

namespace {

// A desktop that places no program's windows keeps the picture inside the report window.
bool windowsPlacedByDesktop() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

} // namespace

// ---- the picture --------------------------------------------------------------------------------

TFinaReportPicForm::TFinaReportPicForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TFinaReportPicForm"));
    // Only a picture without a parent becomes its own frameless, always-on-top tool window; as a
    // child it is drawn inside the dialog.
    if (!parent)
        setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    // A transparent background only makes sense for the top-level window, where the corners around
    // the drawing should show the desktop.
    setAttribute(Qt::WA_TranslucentBackground, !parent);
    // Every shape in paintEvent lies within this 120×170 box; the body path ends at y 168 and the
    // cup at x 108.
    setFixedSize(120, 170);
}

void TFinaReportPicForm::paintEvent(QPaintEvent*) {
    // The secretary drawn in a few shapes: hair, face, a teacup held out.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3b, 0x2a, 0x20));
    p.drawEllipse(QRectF(28, 6, 64, 70));
    p.setBrush(QColor(0xf6, 0xd7, 0xb8));
    p.drawEllipse(QRectF(36, 18, 48, 52));
    p.setBrush(QColor(0x2e, 0x4e, 0x8c));
    QPainterPath body;
    body.moveTo(22, 168);
    body.cubicTo(24, 100, 96, 100, 98, 168);
    p.drawPath(body);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(54, 78, 12, 40));
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.drawEllipse(QRectF(48, 38, 5, 6));
    p.drawEllipse(QRectF(67, 38, 5, 6));
    p.setPen(QPen(QColor(0xc0, 0x50, 0x50), 2));
    // Qt gives arc angles in sixteenths of a degree, so this is a 140° arc starting at 200°, drawn
    // in the lower half of the face.
    p.drawArc(QRectF(52, 46, 16, 12), 200 * 16, 140 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xf0, 0xf0, 0xf0));
    p.drawRoundedRect(QRectF(84, 112, 24, 16), 4, 4);
    p.setBrush(QColor(0x9a, 0x6b, 0x3a));
    p.drawRect(QRectF(87, 114, 18, 5));
}

// ---- the report window --------------------------------------------------------------------------

TFinaReportForm::TFinaReportForm(TReportEnv env, ReportKind kind, QWidget* parent)
    : QDialog(parent), env_(std::move(env)), kind_(kind) {
    setObjectName(QStringLiteral("TFinaReportForm"));
    setWindowTitle(QStringLiteral("财务报表"));
    resize(640, 480);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    const QDate today = store::Moment::now().date();
    dtBusiDate_ = new QDateEdit(today, this);
    dtBusiDate_->setObjectName(QStringLiteral("dtBusiDate"));
    dtBusiDate_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dtBusiDate_->setCalendarPopup(true);
    dtBusiYear_ = new QComboBox(this);
    dtBusiYear_->setObjectName(QStringLiteral("dtBusiYear"));
    // The year combo lists only the years reportYears returns; each item carries the year number
    // as its data, which showPeriod reads.
    for (int y : reportYears(env_.db, today.year()))
        dtBusiYear_->addItem(QStringLiteral("%1年").arg(y), y);
    // findData gives -1 when the current year is not among the listed years, and then the combo
    // shows no selection.
    dtBusiYear_->setCurrentIndex(dtBusiYear_->findData(today.year()));
    dtBusiMonth_ = new QComboBox(this);
    dtBusiMonth_->setObjectName(QStringLiteral("dtBusiMonth"));
    for (int m = 1; m <= 12; ++m)
        dtBusiMonth_->addItem(QStringLiteral("%1月").arg(m), m);
    // Months were added in order 1..12, so month m sits at index m-1; for example, month 5 selects
    // index 4.
    dtBusiMonth_->setCurrentIndex(today.month() - 1);
    btnShow_ = new QPushButton(QStringLiteral("展示"), this);
    btnShow_->setObjectName(QStringLiteral("RzBitBtn2"));
    btnAll_ = new QPushButton(QStringLiteral("全部显示"), this);
    btnAll_->setObjectName(QStringLiteral("btnShowAll"));
    bar->addWidget(dtBusiDate_);
    bar->addWidget(dtBusiYear_);
    bar->addWidget(dtBusiMonth_);
    bar->addWidget(btnShow_);
    bar->addWidget(btnAll_);
    bar->addStretch();
    layout->addLayout(bar);
    edReport_ = new QTextEdit(this);
    edReport_->setObjectName(QStringLiteral("edReport"));
    edReport_->setReadOnly(true);
    // Mouse clicks in a QTextEdit arrive at its viewport, so the filter is put there for
    // eventFilter to catch a click in the text.
    edReport_->viewport()->installEventFilter(this);
    layout->addWidget(edReport_, 1);
    auto* bottom = new QHBoxLayout;
    lbPic_ = new QLabel(QStringLiteral("<a href=\"#\">让秘书先退下，我要慢慢研究。</a>"), this);
    lbPic_->setObjectName(QStringLiteral("lbPic"));
    lbPic_->hide();
    btnCopy_ = new QPushButton(QStringLiteral("复制"), this);
    btnCopy_->setObjectName(QStringLiteral("btnCopy"));
    btnSave_ = new QPushButton(QStringLiteral("保存"), this);
    btnSave_->setObjectName(QStringLiteral("btnSave"));
    btnPrint_ = new QPushButton(QStringLiteral("打印"), this);
    btnPrint_->setObjectName(QStringLiteral("btnPrint"));
    auto* close = new QPushButton(QStringLiteral("知道了"), this);
    close->setObjectName(QStringLiteral("RzBitBtn1"));
    bottom->addWidget(lbPic_);
    bottom->addStretch();
    bottom->addWidget(btnCopy_);
    bottom->addWidget(btnSave_);
    bottom->addWidget(btnPrint_);
    bottom->addWidget(close);
    layout->addLayout(bottom);

    // A day report shows only the date edit; a month report shows year and month; a year report
    // shows only the year.
    const bool day = kind_ == ReportKind::Day;
    dtBusiDate_->setVisible(day);
    dtBusiYear_->setVisible(!day);
    dtBusiMonth_->setVisible(kind_ == ReportKind::Month);
    // Copy, save and print stay off until tick reaches the last step, so that only a finished
    // report can be written out.
    for (QPushButton* b : {btnCopy_, btnSave_, btnPrint_})
        b->setEnabled(false);

    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(kReportTickMs);
    // The timer is single-shot and each tick rearms it, so the next 800 ms interval starts only
    // after the current step's lines are added.
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &TFinaReportForm::tick);
    connect(btnShow_, &QPushButton::clicked, this, &TFinaReportForm::showPeriod);
    connect(btnAll_, &QPushButton::clicked, this, &TFinaReportForm::finishNow);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(lbPic_, &QLabel::linkActivated, this, &TFinaReportForm::dismissSecretary);
    connect(btnCopy_, &QPushButton::clicked, this, &TFinaReportForm::copyText);
    connect(btnPrint_, &QPushButton::clicked, this, &TFinaReportForm::printReport);
    connect(btnSave_, &QPushButton::clicked, this, [this] {
        // Without a prompts object no file can be chosen, so saving does nothing; a cancelled file
        // choice also leaves the report untouched.
        if (!env_.prompts)
            return;
        const std::optional<QString> path =
            env_.prompts->chooseFile(QStringLiteral("TXT"), true, windowTitle() + QStringLiteral(".txt"));
        if (path && !saveTo(*path))
            env_.prompts->warn(kMsgReportNotSaved + *path);
    });

    // This parent decides the rest of the picture's behaviour: the destructor and placePicture
    // both check whether it has a parent.
    pic_ = new TFinaReportPicForm(windowsPlacedByDesktop() ? this : nullptr);
    pic_->setToolTip(env_.userName.trimmed() + QStringLiteral("总设计师您好！请喝杯茶."));
    // At first the report is of today, this month or this year.
    period_ = kind_ == ReportKind::Day     ? today
              : kind_ == ReportKind::Month ? QDate(today.year(), today.month(), 1)
                                           : QDate(today.year(), 1, 1);
}

// A picture with a parent is deleted along with the dialog, so only the parentless top-level one
// needs an explicit delete.
TFinaReportForm::~TFinaReportForm() {
    if (!pic_->parent())
        delete pic_;
}

ReportRequest TFinaReportForm::request() const {
    // The report date is read again on every call, so a reading that runs past midnight takes the
    // new date for later steps.
    return {kind_, period_, store::Moment::now().date(), env_.caption, env_.userName};
}

void TFinaReportForm::addLine(const QString& line) {
    lines_ << line;
    // lines_ keeps the plain text for copy and save. The text box receives escaped HTML with each
    // space turned into &nbsp;, because HTML would otherwise collapse runs of spaces; "a  b"
    // becomes "a&nbsp;&nbsp;b", and columns stay aligned.
    edReport_->append(line.toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;")));
}

void TFinaReportForm::placePicture() {
    // As a child, the picture's position is in dialog coordinates. As a top-level window it is
    // placed in screen coordinates, 50 right of and 80 below the dialog's outer frame corner.
    if (pic_->parent())
        pic_->move(50, 80);
    else
        pic_->move(frameGeometry().topLeft() + QPoint(50, 80));
}

void TFinaReportForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The greeting, title and first timer start happen only on the first show; hiding and showing
    // the dialog again does not restart the reading.
    if (greeted_)
        return;
    greeted_ = true;
    setWindowTitle(reportCaption(kind_));
    placePicture();
    pic_->show();
    pic_->raise();
    addLine(reportGreeting(request()));
    timer_->start();
}

void TFinaReportForm::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    placePicture();
}

void TFinaReportForm::tick() {
    // The stop matters when finishNow calls tick while a timeout is still pending; otherwise that
    // timeout would add a step after the end.
    timer_->stop();
    ++step_;
    // step_ starts at kReportStartStep (-4), so the fourth tick reaches 0 and the picture goes
    // away; reportStepLines is asked for lines at every step, the waiting ones included.
    if (step_ == 0)
        pic_->hide();
    for (const QString& line : reportStepLines(env_.db, request(), step_))
        addLine(line);
    if (step_ < kReportLastStep) {
        timer_->start();
        return;
    }
    // At the end the picture comes back with a new tooltip, the dismiss link appears and the
    // output buttons are enabled.
    pic_->setToolTip(QStringLiteral("汇报完毕！"));
    placePicture();
    pic_->show();
    lbPic_->show();
    for (QPushButton* b : {btnCopy_, btnSave_, btnPrint_})
        b->setEnabled(true);
}

void TFinaReportForm::finishNow() {
    // Each tick adds one step and does not rearm the timer once finished() holds; on a finished
    // report this loop does nothing.
    while (!finished())
        tick();
}

void TFinaReportForm::showPeriod() {
    timer_->stop();
    // The reading restarts from the waiting steps. Lines and text are cleared, but the greeting is
    // not added again because only showEvent adds it.
    step_ = kReportStartStep;
    edReport_->clear();
    lines_.clear();
    lbPic_->hide();
    for (QPushButton* b : {btnCopy_, btnSave_, btnPrint_})
        b->setEnabled(false);
    if (kind_ == ReportKind::Day)
        period_ = dtBusiDate_->date();
    else
        period_ = QDate(dtBusiYear_->currentData().toInt(),
                        kind_ == ReportKind::Month ? dtBusiMonth_->currentData().toInt() : 1, 1);
    placePicture();
    pic_->show();
    timer_->start();
}

void TFinaReportForm::dismissSecretary() {
    lbPic_->hide();
    pic_->hide();
    // The farewell lines also go into lines_, so a later copy or save includes them.
    for (const QString& line : reportFarewell(env_.userName, env_.contactMail, env_.webSite))
        addLine(line);
}

bool TFinaReportForm::saveTo(const QString& path) const { return writeReportFile(path, windowTitle(), lines_); }

void TFinaReportForm::printReport() {
    store::previewPrintDocument(this, reportPrintDocument(windowTitle(), lines_), this);
}

void TFinaReportForm::copyText() const {
    // The clipboard gets the plain lines joined by newlines, not the &nbsp;-escaped text shown in
    // the box.
    QApplication::clipboard()->setText(lines_.join(QLatin1Char('\n')));
}

void TFinaReportForm::keyPressEvent(QKeyEvent* event) {
    // Esc first finishes the reading; once finished it closes the window as usual.
    if (event->key() == Qt::Key_Escape && !finished()) {
        finishNow();
        return;
    }
    // Once the report is finished, Esc reaches QDialog, which closes the dialog.
    QDialog::keyPressEvent(event);
}

bool TFinaReportForm::eventFilter(QObject* watched, QEvent* event) {
    // A click before the first tick, or right after showPeriod resets the step, does not skip the
    // reading. The event is still passed on, so the click also acts on the text as usual.
    if (watched == edReport_->viewport() && event->type() == QEvent::MouseButtonPress && !finished() &&
        step_ > kReportStartStep)
        finishNow();
    return QDialog::eventFilter(watched, event);
}

} // namespace tavenor::reports
