/*
 * Shows the read-only "关联明细表" popup for one booking. The constructor builds a boxed frame holding
 * the sentences, a monospace panel, the memo, a four-column detail grid and a total label. showFor
 * fetches the BatchDetail for an item type and key through detailByType and fills those parts. It
 * shows the grid and total only when the detail has a grid, then sizes the window and opens it at
 * the given screen point, kept inside the screen's available area. When no detail is found, it
 * returns false and changes nothing.
 */
#include "uFinaBatchDetail.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavenor::ledger {

TFinaBatchDetailForm::TFinaBatchDetailForm(const QSqlDatabase& db, QWidget* parent)
    : TPopupWindow(parent), db_(db) {
    setObjectName(QStringLiteral("TFinaBatchDetailForm"));
    setWindowTitle(QStringLiteral("关联明细表"));
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    auto* title = new QLabel(QStringLiteral("关联明细表"), frame);
    title->setStyleSheet(QStringLiteral("font-weight: bold; color: #1f4e9c;"));
    layout->addWidget(title);
    mmSentence_ = new QPlainTextEdit(frame);
    mmSentence_->setObjectName(QStringLiteral("mmSentence"));
    mmSentence_->setReadOnly(true);
    mmSentence_->setFixedHeight(70);
    layout->addWidget(mmSentence_);
    lbPanel_ = new QLabel(frame);
    lbPanel_->setObjectName(QStringLiteral("lbPanel"));
    lbPanel_->setFont(QFont(QStringLiteral("monospace")));
    lbPanel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lbPanel_);
    lbMemo_ = new QLabel(frame);
    lbMemo_->setObjectName(QStringLiteral("lbMemo"));
    lbMemo_->setWordWrap(true);
    layout->addWidget(lbMemo_);
    gridDetail_ = new QTableWidget(0, 4, frame);
    gridDetail_->setObjectName(QStringLiteral("gridDetail"));
    gridDetail_->setHorizontalHeaderLabels(
        {QStringLiteral("序号"), QStringLiteral("科目"), QStringLiteral("金额"), QStringLiteral("说明")});
    gridDetail_->verticalHeader()->hide();
    gridDetail_->horizontalHeader()->setStretchLastSection(true);
    gridDetail_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(gridDetail_);
    lbTotal_ = new QLabel(frame);
    lbTotal_->setObjectName(QStringLiteral("lbTotal"));
    layout->addWidget(lbTotal_);
    resize(460, 200);
}

bool TFinaBatchDetailForm::showFor(int finaItemType, int key, const QString& memo, const QPoint& globalPos) {
    const std::optional<BatchDetail> d = detailByType(db_, finaItemType, key);
    // When detailByType finds nothing, the popup keeps its previous contents and is not shown.
    if (!d)
        return false;
    detail_ = *d;
    mmSentence_->setPlainText(detail_.sentences.trimmed());
    lbPanel_->setText(detail_.panel.trimmed());
    // A null memo takes the stored memo instead. An empty but non-null memo is shown as given,
    // leaving only the label.
    lbMemo_->setText(QStringLiteral("备注: ") + (memo.isNull() ? detail_.memo : memo).trimmed());
    gridDetail_->setVisible(detail_.hasGrid);
    lbTotal_->setVisible(detail_.hasGrid);
    // Rows are filled even when the grid is hidden, so detail_.lines and the grid always agree.
    gridDetail_->setRowCount(int(detail_.lines.size()));
    for (int r = 0; r < detail_.lines.size(); ++r) {
        const DetailLine& l = detail_.lines[r];
        // The amount is shown with two decimals and right-aligned in its column.
        const QStringList cells{QString::number(l.recNo), l.item, l.amount.toString(2), l.memo};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            gridDetail_->setItem(r, c, item);
        }
    }
    lbTotal_->setText(detail_.totalLabel);
    adjustSize();
    // adjustSize fits the window to its contents; the width is then kept at no less than 460.
    resize(qMax(width(), 460), height());
    // At the mouse, kept on the screen.
    QPoint at = globalPos;
    if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
        const QRect area = screen->availableGeometry();
        // Only the right and bottom edges are kept on screen. For example, with the area's right
        // edge at 1919 and a width of 460, a mouse x of 1800 becomes 1459.
        at.setX(qMin(at.x(), area.right() - width()));
        at.setY(qMin(at.y(), area.bottom() - height()));
    }
    move(at);
    popupAt(nullptr);
    return true;
}

} // namespace tavenor::ledger
