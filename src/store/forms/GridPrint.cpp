/*
 * Lays out and draws a PrintDocument as a paginated table, and runs the print preview and PDF
 * output built on that drawing. layOut measures everything once per printer: column widths fitted
 * to the page, each row's wrapped height, the header, subtitle and footer bands, and the first row
 * of every page. renderPrintDocument and printPageCount both call it with the same printer, so
 * they agree on the page breaks. previewPrintDocument hands renderPrintDocument to the preview
 * dialog, replaces the dialog's own print action, and adds a PDF action that goes through
 * printDocumentToPdf.
 */
#include "GridPrint.h"

#include "uFuncForms.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QShortcut>
#include <QTextOption>
#include <QToolBar>
#include <utility>

namespace tavenor::store {

namespace {

// Everything is measured in millimetres and turned into device pixels of the printer.
struct Layout {
    // All sizes come from the printer's resolution. At 600 dpi, for example, mm is about 23.6
    // pixels and the header pixel size is 16 * 600 / 96 = 100.
    explicit Layout(QPrinter& printer) {
        const double dpi = printer.resolution();
        mm = dpi / 25.4;
        page = printer.pageLayout().paintRectPixels(printer.resolution());
        // Painting on a printer starts at the paint rectangle's corner, so the page is kept
        // zero-based and every y below counts from its top edge.
        page.moveTo(0, 0);
        headerFont = QFont(QStringLiteral("WenQuanYi Micro Hei"));
        // 16 pixels of a 96-dpi screen, at the printer's resolution.
        headerFont.setPixelSize(std::max(1, int(16.0 * dpi / 96.0)));
        headerFont.setBold(true);
        bodyFont = QFont(QStringLiteral("WenQuanYi Micro Hei"));
        bodyFont.setPointSizeF(9);
        titleFont = bodyFont;
        titleFont.setBold(true);
    }
    double mm = 1;
    QRect page;
    QFont headerFont, bodyFont, titleFont;
};

// The result of layOut for one printer. renderPrintDocument must use the same Table for drawing,
// or rows would spill past the breaks that were computed.
struct Table {
    std::vector<int> widths;     // device pixels, summing to the page width
    std::vector<int> rowHeights; // per row
    int titleHeight = 0;
    int headerHeight = 0;        // the page header (title)
    int subtitleHeight = 0;      // on the first page
    int footerHeight = 0;
    std::vector<size_t> pageStarts; // first row of each page
};

QPaintDevice* device(QPrinter& p) { return &p; }

// One millimetre of padding on each side of a cell, and never less than one pixel, even at very
// low resolutions.
int cellPadding(const Layout& l) { return std::max(1, int(1.0 * l.mm)); }

// Returns the height of the text when wrapped to the given width. The rectangle is almost
// unbounded in height, so no line is dropped. Empty text still counts as one line, so blank cells
// and blank subtitle lines keep their space.
int textHeight(const QFont& font, QPaintDevice* dev, int width, const QString& text) {
    const QFontMetrics fm(font, dev);
    if (text.isEmpty())
        return fm.height();
    return fm.boundingRect(QRect(0, 0, std::max(1, width), 1 << 20),
                           Qt::TextWordWrap | Qt::AlignLeft, text)
        .height();
}

// Widths are settled first because row heights depend on how cells wrap inside them. Page breaks
// come last because they depend on the row and band heights.
Table layOut(const PrintDocument& doc, QPrinter& printer, const Layout& l) {
    Table t;
    QPaintDevice* dev = device(printer);
    const int pad = cellPadding(l);
    const int columns = int(doc.columns.size());
    // Natural widths: the widest of the title and the first rows, then scaled to the page.
    std::vector<double> natural(size_t(columns), 0.0);
    const QFontMetrics body(l.bodyFont, dev), bold(l.titleFont, dev);
    for (int c = 0; c < columns; ++c)
        natural[size_t(c)] = bold.horizontalAdvance(doc.columns[c].title) + 2 * pad;
    // Only the first 500 rows are measured, and each cell counts as at most 60 mm. This keeps long
    // lists fast and stops one long text from taking the page. Titles are not capped.
    const size_t sample = std::min<size_t>(doc.rows.size(), 500);
    for (size_t r = 0; r < sample; ++r)
        for (int c = 0; c < columns && c < doc.rows[r].size(); ++c)
            natural[size_t(c)] = std::max<double>(
                natural[size_t(c)],
                std::min(body.horizontalAdvance(doc.rows[r][c]), int(60 * l.mm)) + 2 * pad);
    double total = 0;
    for (double w : natural)
        total += w;
    int used = 0;
    // Widths are shared in proportion to the natural widths, and the last column takes the
    // rounding remainder. For example, natural widths 100, 200 and 100 on a 2000-pixel page give
    // 500, 1000 and then 2000 - 1500 = 500. With no columns the loop adds nothing.
    for (int c = 0; c < columns; ++c) {
        int w = total > 0 ? int(natural[size_t(c)] * l.page.width() / total) : 0;
        if (c == columns - 1)
            w = l.page.width() - used;
        t.widths.push_back(w);
        used += w;
    }
    for (int c = 0; c < columns; ++c)
        t.titleHeight = std::max(t.titleHeight, textHeight(l.titleFont, dev, t.widths[size_t(c)] - 2 * pad,
                                                           doc.columns[c].title) + 2 * pad);
    t.rowHeights.reserve(doc.rows.size());
    for (const QStringList& row : doc.rows) {
        int h = body.height() + 2 * pad;
        // Wrapping is measured only for cells whose single line is wider than the cell. Narrower
        // cells keep the one-line height.
        for (int c = 0; c < columns && c < row.size(); ++c)
            if (!row[c].isEmpty() && body.horizontalAdvance(row[c]) > t.widths[size_t(c)] - 2 * pad)
                h = std::max(h, textHeight(l.bodyFont, dev, t.widths[size_t(c)] - 2 * pad, row[c]) +
                                    2 * pad);
        // A row is never taller than a third of the page, so every row fits on a page together
        // with the header and the titles.
        t.rowHeights.push_back(std::min(h, l.page.height() / 3));
    }
    t.headerHeight = QFontMetrics(l.headerFont, dev).height() + int(3 * l.mm);
    for (const QString& line : doc.subtitle)
        t.subtitleHeight += textHeight(l.bodyFont, dev, l.page.width(), line);
    // The 2 mm gap under the subtitle is added only when there is a subtitle.
    if (!doc.subtitle.isEmpty())
        t.subtitleHeight += int(2 * l.mm);
    t.footerHeight = body.height() + int(2 * l.mm);

    // Page breaks.
    t.pageStarts.push_back(0);
    // The first page also carries the subtitle; the later pages start after the header and the
    // repeated column titles.
    int y = t.headerHeight + t.subtitleHeight + t.titleHeight;
    const int bottom = l.page.height() - t.footerHeight;
    for (size_t r = 0; r < t.rowHeights.size(); ++r) {
        // A row that does not fit starts a new page, unless it is already the first row of the
        // current page. Because of this, an oversized row never leaves an empty page behind it,
        // and an empty document still has one page.
        if (y + t.rowHeights[r] > bottom && r > t.pageStarts.back()) {
            t.pageStarts.push_back(r);
            y = t.headerHeight + t.titleHeight;
        }
        y += t.rowHeights[r];
    }
    return t;
}

// Draws one line of bordered cells, either the column titles (shaded and centred) or data cells
// aligned by their column. When the row has fewer cells than there are columns, the extra cells
// are drawn as empty boxes.
void drawRow(QPainter& p, const Layout& l, const Table& t, int y, int height,
             const QStringList& cells, const PrintDocument& doc, bool titles) {
    const int pad = cellPadding(l);
    int x = 0;
    for (size_t c = 0; c < t.widths.size(); ++c) {
        const QRect cell(x, y, t.widths[c], height);
        if (titles)
            p.fillRect(cell, QColor(0xE8, 0xE8, 0xE8));
        p.drawRect(cell);
        const Qt::Alignment align =
            titles ? Qt::AlignHCenter : (doc.columns[int(c)].alignRight ? Qt::AlignRight : Qt::AlignLeft);
        if (int(c) < cells.size())
            p.drawText(cell.adjusted(pad, pad, -pad, -pad),
                       int(align | Qt::AlignVCenter | Qt::TextWordWrap), cells[int(c)]);
        x += t.widths[c];
    }
}

} // namespace

int printPageCount(const PrintDocument& doc, QPrinter& printer) {
    const Layout l(printer);
    return int(layOut(doc, printer, l).pageStarts.size());
}

// Only returns false when painting cannot begin or end. The page count shown in each footer comes
// from the same layout that breaks the pages.
bool renderPrintDocument(const PrintDocument& doc, QPrinter& printer) {
    const Layout l(printer);
    const Table t = layOut(doc, printer, l);
    QPainter p;
    if (!p.begin(&printer))
        return false;
    QPen thin(Qt::black);
    thin.setWidth(std::max(1, int(0.2 * l.mm)));
    QStringList titles;
    for (const PrintColumn& c : doc.columns)
        titles << c.title;
    const int pages = int(t.pageStarts.size());
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            printer.newPage();
        p.setPen(QColor(0, 0, 128)); // navy
        p.setFont(l.headerFont);
        p.drawText(QRect(0, 0, l.page.width(), t.headerHeight), Qt::AlignHCenter | Qt::AlignTop,
                   doc.title);
        int y = t.headerHeight;
        p.setPen(Qt::black);
        p.setFont(l.bodyFont);
        if (page == 0) {
            for (const QString& line : doc.subtitle) {
                const int h = textHeight(l.bodyFont, &printer, l.page.width(), line);
                p.drawText(QRect(0, y, l.page.width(), h), Qt::AlignLeft | Qt::TextWordWrap, line);
                y += h;
            }
            // y is reset to the height measured in layOut, which includes the gap under the
            // subtitle, so the table starts exactly where the page breaks assumed.
            y = t.headerHeight + t.subtitleHeight;
        }
        p.setPen(thin);
        p.setFont(l.titleFont);
        drawRow(p, l, t, y, t.titleHeight, titles, doc, true);
        y += t.titleHeight;
        p.setFont(l.bodyFont);
        // The last page runs to the end of the rows; every other page stops at the next page's
        // first row.
        const size_t end = page + 1 < pages ? t.pageStarts[size_t(page) + 1] : doc.rows.size();
        for (size_t r = t.pageStarts[size_t(page)]; r < end; ++r) {
            drawRow(p, l, t, y, t.rowHeights[r], doc.rows[r], doc, false);
            y += t.rowHeights[r];
        }
        p.drawText(QRect(0, l.page.height() - t.footerHeight, l.page.width(), t.footerHeight),
                   Qt::AlignHCenter | Qt::AlignBottom, pageNumberText(page + 1, pages));
    }
    return p.end();
}

namespace {

// Saves the printout as a PDF file the user names; says so when it cannot be written.
void saveAsPdf(QWidget* parent, const PrintDocument& doc) {
    // The suggested name is the document title, or 打印 when there is none. A name the user types
    // without the extension gets ".pdf" added.
    QString path = (doc.title.isEmpty() ? QStringLiteral("打印") : doc.title) + QStringLiteral(".pdf");
    if (!saveFileDialog(parent, QStringLiteral("PDF"), path))
        return;
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    if (!printDocumentToPdf(doc, path))
        warnBox(parent, QStringLiteral("不能写入PDF文件：%1").arg(QDir::toNativeSeparators(path)));
}

// The preview's 打印: the printers there are, else a plain word and the PDF file.
void printFromPreview(QWidget* preview, QPrinter& printer, const PrintDocument& doc) {
    // With no printer installed, the user is asked first, and the PDF is written only on 是.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        if (askBox(preview, kMsgNoPrinter))
            saveAsPdf(preview, doc);
        return;
    }
    // The dialog edits the same printer the preview lays out on, so the paper and printer chosen
    // there apply to the pages that are drawn.
    QPrintDialog dialog(&printer, preview);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (dialog.exec() == QDialog::Accepted)
        renderPrintDocument(doc, printer);
}

} // namespace

void previewPrintDocument(QWidget* parent, const PrintDocument& doc, QWidget* busy) {
    // Building the pages of a long list takes a moment: the busy cursor until they are there.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool busyCursor = true;
    // The cursor is restored once only, even though paintRequested fires again whenever the
    // preview re-lays its pages. If the dialog closes before any page was drawn, the call after
    // exec restores it.
    auto endBusy = [&busyCursor] {
        if (std::exchange(busyCursor, false))
            QApplication::restoreOverrideCursor();
    };
    QPrinter printer(QPrinter::HighResolution);
    // Without a printer the pages are laid out (and set up) for a PDF file.
    if (QPrinterInfo::availablePrinters().isEmpty())
        printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    printer.setDocName(doc.title);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("PrintPreview"));
    preview.setWindowTitle(doc.title.isEmpty() ? QStringLiteral("打印预览")
                                               : QStringLiteral("打印预览 - ") + doc.title);
    // doc and endBusy are captured by reference. This holds because the preview is modal and is
    // destroyed before this function returns.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [&doc, &endBusy](QPrinter* p) {
        renderPrintDocument(doc, *p);
        endBusy();
    });
    // Its own 打印 goes where printing can go; 存为PDF writes the same pages to a file.
    QAction* print = nullptr;
    const QString printText = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    // Finds the dialog's built-in print action by its label, either the translated or the
    // untranslated one. If none is found, an action is added to the toolbar instead.
    for (QAction* a : preview.findChildren<QAction*>())
        if (a->text() == printText || a->text() == QLatin1String("Print"))
            print = a;
    QToolBar* bar = preview.findChild<QToolBar*>();
    if (!print) {
        print = new QAction(QStringLiteral("打印"), &preview);
        if (bar)
            bar->addAction(print);
    }
    // Dropping the existing connections stops the dialog's own printing from running alongside
    // printFromPreview.
    QObject::disconnect(print, &QAction::triggered, nullptr, nullptr);
    print->setObjectName(QStringLiteral("actPrint"));
    print->setShortcut(QKeySequence::Print);
    print->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(print, &QAction::triggered, &preview,
                     [&preview, &printer, &doc] { printFromPreview(&preview, printer, doc); });
    auto* pdf = new QAction(QStringLiteral("存为PDF"), &preview);
    pdf->setObjectName(QStringLiteral("actPrintPdf"));
    if (bar)
        bar->addAction(pdf);
    preview.addAction(pdf);
    QObject::connect(pdf, &QAction::triggered, &preview, [&preview, &doc] { saveAsPdf(&preview, doc); });
    // Esc closes the preview wherever the focus is (the zoom box keeps it otherwise).
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), &preview);
    esc->setContext(Qt::WindowShortcut);
    QObject::connect(esc, &QShortcut::activated, &preview, &QDialog::reject);
    if (busy)
        busy->setEnabled(false);
    preview.exec();
    endBusy();
    if (busy)
        busy->setEnabled(true);
}

bool printDocumentToPdf(const PrintDocument& doc, const QString& pdfPath) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    printer.setDocName(doc.title);
    // A file that was never created also reports size 0, so success needs both a completed
    // painting and a non-empty file.
    return renderPrintDocument(doc, printer) && QFileInfo(pdfPath).size() > 0;
}

} // namespace tavenor::store
