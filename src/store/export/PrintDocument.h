#pragma once
// What a printout of a grid holds, apart from how it is laid out: a title printed as the
// header of every page, subtitle lines above the table on the first page, and a table whose
// column titles repeat at the top of every page; the pages are numbered at the foot. The
// renderer (store/forms/GridPrint.h) lays it out on the printer's pages.

#include "RowSource.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace tavenor::store {

struct PrintColumn {
    QString title;
    bool alignRight = false; // amounts and whole numbers
};

struct PrintDocument {
    QString title;
    QStringList subtitle;
    QList<PrintColumn> columns;
    std::vector<QStringList> rows; // cell texts, one list per row, in column order
};

// The visible columns and every row of the source as texts (cellText), under the title and
// the subtitle; a subtitle of several lines is split at its line breaks.
PrintDocument printDocumentFrom(RowSource& source, const QString& title, const QString& subtitle);

// "第 1 页 共 3 页": the foot of each page.
QString pageNumberText(int page, int pageCount);

} // namespace tavenor::store
