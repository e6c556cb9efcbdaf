#pragma once
// Writes the rows of a grid to a file: Excel 97-2003 (.xls, our BIFF8 writer), Excel 2007
// (.xlsx, libxlsxwriter in constant-memory mode), HTML (.htm), rich text (.rtf), tab-separated
// text (.txt) and comma-separated text (.csv, RFC 4180). Only the visible columns are
// written, under their titles. Text files are UTF-8 with a byte-order mark; rich text is
// 7-bit with \u escapes, as RTF readers expect.
//
// A file is written under a temporary name in the target's folder and renamed over the
// target only when complete: a failure leaves an older file of that name untouched and no
// half-written file behind.

#include "RowSource.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace tavenor::store {

enum class ExportFormat { Xls, Xlsx, Htm, Rtf, Txt, Csv };

// The failure box of an export: this text in a warning box titled kExportFailedTitle.
inline const QString kExportFailedMessage =
    QStringLiteral("保存文件发生异常,请检查是否有重名文件并且该文件没有被打开!");
inline const QString kExportFailedTitle = QStringLiteral("注意");
// The name offered when the caller suggests none.
inline const QString kUnnamedExport = QStringLiteral("未命名");

// The save dialog's filters in Qt's form, in the order of exportFormatAt().
QStringList exportFilters();
ExportFormat exportFormatAt(int filterIndex); // out-of-range indexes give .xls
QString exportExtension(ExportFormat format); // "xls", "xlsx", "htm", "rtf", "txt", "csv"
// The chosen name with the format's extension: unchanged when it already ends in "." and the
// extension (any letter case), else with "." and the extension appended ("a.xls" saved as
// comma-separated text becomes "a.xls.csv").
QString withExportExtension(const QString& fileName, ExportFormat format);
// The format a file name asks for by its extension (any letter case); nothing when none fits.
std::optional<ExportFormat> exportFormatForPath(const QString& path);

struct ExportOutcome {
    bool ok = false;
    qint64 rows = 0;  // data rows written
    QString error;    // what failed, for logs and the command line
};

// Writes every row the source gives. `sheetName` names the first sheet of a workbook (and the
// HTML title); a workbook sheet holds 65,536 rows (.xls) or 1,048,576 rows (.xlsx), the
// titles included, and the rows go on to further sheets that repeat the titles.
ExportOutcome exportRows(RowSource& source, const QString& path, ExportFormat format,
                         const QString& sheetName = {});

} // namespace tavenor::store
