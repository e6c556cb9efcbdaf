#pragma once
// The cashier's receipt on a roll printer: no dialog, one page as wide as the roll (58 or 80 mm)
// and as long as its content, every entry bold in the application's font at its place (the shop
// name at 14 points, the rest at 9); x and y count the width of "字" and the text height.

#include "trade/PosTill.h"

#include <QString>
#include <QStringList>

class QPrinter;

namespace tavenor::trade {

inline const QString kMsgReceiptFailed =
    QStringLiteral("小票没有打印出来（%1），这笔销售已经记账。可按“打印”重新打印。");
inline const QString kMsgNoReceiptPrinter = QStringLiteral("没有找到打印机");

// The print queues of the system (CUPS) and the default one.
QStringList receiptPrinters();
QString defaultReceiptPrinter();

// Sets the printer up for the receipt (page size, no margins) and paints it; false when the
// printer cannot be painted on.
bool printReceipt(const QList<ReceiptEntry>& receipt, int paperWidthMm, QPrinter& printer);
// On the queue (empty: the system's default); the problem, or empty when printed.
QString printReceiptOn(const QList<ReceiptEntry>& receipt, int paperWidthMm, const QString& queue);
// Into a PDF file (tests, and where there is no printer).
bool printReceiptToPdf(const QList<ReceiptEntry>& receipt, int paperWidthMm, const QString& pdfPath);

} // namespace tavenor::trade
