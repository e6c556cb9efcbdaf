#pragma once
// Printing a grid: the print preview (from which the user prints) and printing to a PDF file.
// The pages are laid out from a PrintDocument: the title centred in navy 16-pixel type at the
// head of every page, the subtitle above the table on the first page, the table fitted to the
// page width with rows as high as their wrapped text, the column titles repeated on every
// page, and "第 n 页 共 m 页" at the foot.

#include "store/export/PrintDocument.h"

#include <QString>

class QPrinter;
class QWidget;

namespace tavenor::store {

// Draws the document on the printer's pages (the printer is set up by the caller); false
// when the printer cannot be painted on.
bool renderPrintDocument(const PrintDocument& doc, QPrinter& printer);
// How many pages the document takes on the printer's page size.
int printPageCount(const PrintDocument& doc, QPrinter& printer);

inline const QString kMsgNoPrinter =
    QStringLiteral("没有找到打印机。要把打印内容存为PDF文件吗？");

// The print preview window (named "PrintPreview"), modal, with the busy cursor until its pages
// are laid out. Its 打印 (actPrint, Ctrl+P) prints on a printer chosen in the print dialog, or,
// with no printer, says so and offers a PDF file; 存为PDF (actPrintPdf) writes the pages to a PDF
// file; Esc closes it. `busy`, when given, is disabled
// while the preview is open and enabled again afterwards.
void previewPrintDocument(QWidget* parent, const PrintDocument& doc, QWidget* busy = nullptr);

// Prints the document to a PDF file on A4 paper; false when the file cannot be written.
bool printDocumentToPdf(const PrintDocument& doc, const QString& pdfPath);

} // namespace tavenor::store
