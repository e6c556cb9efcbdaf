/*
 * Lays out and prints the cashier's receipt. printReceipt sizes a custom page to the roll width
 * and the content's height, then paints each entry at its grid position. printReceiptOn and
 * printReceiptToPdf only choose the device it paints on.
 */
#include "PosReceiptPrint.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace tavenor::trade {

namespace {

QFont receiptFont(int points) {
    QFont f = QApplication::font();
    f.setPointSize(points);
    f.setBold(true);
    return f;
}

} // namespace

QStringList receiptPrinters() { return QPrinterInfo::availablePrinterNames(); }

QString defaultReceiptPrinter() { return QPrinterInfo::defaultPrinterName(); }

bool printReceipt(const QList<ReceiptEntry>& receipt, int paperWidthMm, QPrinter& printer) {
    // The rows are counted in the 9-point text height; the roll is as long as the last row.
    int rows = 0;
    // rows is one past the largest yRows, so entries may come in any order; yRows 0 to 11 gives 12
    // rows.
    for (const ReceiptEntry& e : receipt)
        rows = std::max(rows, e.yRows + 1);
    const QFont body = receiptFont(9), title = receiptFont(14);
    const QFontMetricsF fm(body, &printer);
    // The text height in device pixels, divided by the resolution in dots per inch and multiplied
    // by 25.4, gives millimetres.
    const double lineMm = fm.height() / printer.resolution() * 25.4;
    // One spare row plus 4 mm, and never under 40 mm: 12 rows at 4 mm per line give (12 + 1) × 4 +
    // 4 = 56 mm.
    const double heightMm = std::max(40.0, (rows + 1) * lineMm + 4);
    printer.setPageSize(QPageSize(QSizeF(paperWidthMm, heightMm), QPageSize::Millimeter, QStringLiteral("Receipt"),
                                  QPageSize::ExactMatch));
    printer.setPageMargins(QMarginsF(2, 0, 2, 0), QPageLayout::Millimeter);
    printer.setFullPage(false);
    QPainter p;
    if (!p.begin(&printer))
        return false;
    p.setFont(body);
    const double h = fm.height();
    const double w = fm.horizontalAdvance(QStringLiteral("字"));
    for (qsizetype i = 0; i < receipt.size(); ++i) {
        const ReceiptEntry& e = receipt[i];
        // The first entry is painted as the title at 14 points, but its position still uses the
        // 9-point grid.
        p.setFont(i == 0 ? title : body);
        // y is the baseline, the row's top plus the ascent, so row 0 starts at the top margin.
        p.drawText(QPointF(e.xChars * w, e.yRows * h + fm.ascent()), e.text);
    }
    return p.end();
}

QString printReceiptOn(const QList<ReceiptEntry>& receipt, int paperWidthMm, const QString& queue) {
    const QString name = queue.isEmpty() ? defaultReceiptPrinter() : queue;
    if (name.isEmpty())
        return kMsgNoReceiptPrinter;
    QPrinter printer(QPrinterInfo::printerInfo(name), QPrinter::HighResolution);
    // isValid is false when the queue name is unknown to the system; the name is added to the
    // message.
    if (!printer.isValid())
        return kMsgNoReceiptPrinter + QStringLiteral(" ") + name;
    printer.setDocName(QStringLiteral("小票"));
    if (!printReceipt(receipt, paperWidthMm, printer))
        return name;
    return {};
}

bool printReceiptToPdf(const QList<ReceiptEntry>& receipt, int paperWidthMm, const QString& pdfPath) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    return printReceipt(receipt, paperWidthMm, printer);
}

} // namespace tavenor::trade
