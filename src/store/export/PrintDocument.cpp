/*
 * Builds a print document by draining a row source once: the visible column indexes fix the column
 * order, and each row's shown texts are held in memory.
 */
#include "PrintDocument.h"

namespace tavenor::store {

PrintDocument printDocumentFrom(RowSource& source, const QString& title, const QString& subtitle) {
    PrintDocument doc;
    doc.title = title;
    // CRLF pairs become LF before the split, so a subtitle written with either kind of break
    // yields one entry per line.
    if (!subtitle.isEmpty())
        doc.subtitle = QString(subtitle).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                           .split(QLatin1Char('\n'));
    const QList<int> shown = shownColumnIndexes(source);
    const QList<ExportColumn>& cols = source.columns();
    for (int c : shown)
        doc.columns << PrintColumn{cols[c].title, cols[c].kind == ExportKind::Money ||
                                                      cols[c].kind == ExportKind::Integer ||
                                                      cols[c].kind == ExportKind::Number};
    while (source.next()) {
        QStringList cells;
        cells.reserve(shown.size());
        for (int c : shown)
            cells << source.shownText(c);
        doc.rows.push_back(std::move(cells));
    }
    return doc;
}

QString pageNumberText(int page, int pageCount) {
    return QStringLiteral("第 %1 页 共 %2 页").arg(page).arg(pageCount);
}

} // namespace tavenor::store
