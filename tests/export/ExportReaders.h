/*
 * Reads exported files back through outside readers, so the tests check what another program sees.
 * libfreexl walks every sheet and cell of an .xls. The unzip tool streams one member of an .xlsx,
 * and that XML is parsed here. The sqlite3 shell imports a .csv and prints each record as a JSON
 * array. runTool starts each outside program and returns its standard output for the .xlsx and
 * .csv readers to parse, and each ReadSheet keeps its values and cell kinds in parallel lists.
 */
#pragma once
// Real readers of the exported files, for the tests: libfreexl for .xls, unzip and the sheet
// XML for .xlsx, the sqlite3 shell's CSV import for .csv, unrtf for .rtf.

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <freexl.h>
#include <vector>

namespace tavenor::store::test {

// A sheet as texts: numbers in their shortest form ("12.5"), dates as libfreexl gives them
// ("2024-03-01", "2024-03-01 08:30:00"); `types` holds the cell kinds by the reader's own
// words ("text", "number", "date", "datetime", "empty").
struct ReadSheet {
    // The sheet name as the reader reports it; readXlsxSheet leaves it empty, and xlsxSheetNames
    // gives the .xlsx names.
    QString name;
    std::vector<QStringList> rows;
    // Runs parallel to rows: types[r][c] is the kind of rows[r][c]. readXls also gives "error" for
    // a cell it could not read, and readXlsxSheet gives only "number:<style>", "text" or "empty".
    std::vector<QStringList> types;
};

// With 'g' and fifteen significant digits trailing zeros are dropped, so 1234.5 gives "1234.5" and
// -36.125 gives "-36.125".
inline QString numberText(double d) { return QString::number(d, 'g', 15); }

// Every sheet of an .xls; empty when libfreexl cannot open it.
inline std::vector<ReadSheet> readXls(const QString& path) {
    std::vector<ReadSheet> sheets;
    const void* handle = nullptr;
    // When the open fails no handle is held, so the empty list is returned without a close.
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK)
        return sheets;
    unsigned int count = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned short s = 0; s < count; ++s) {
        ReadSheet sheet;
        const char* name = nullptr;
        freexl_get_worksheet_name(handle, s, &name);
        sheet.name = QString::fromUtf8(name ? name : "");
        // Dimensions and cell values refer to the active sheet, so it is selected before they are
        // read.
        freexl_select_active_worksheet(handle, s);
        unsigned int rows = 0;
        unsigned short cols = 0;
        // Every row gets cols entries, so each row in the result has the same width.
        freexl_worksheet_dimensions(handle, &rows, &cols);
        for (unsigned int r = 0; r < rows; ++r) {
            QStringList values, types;
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue cell;
                // An unreadable cell still takes its place, as "?" typed "error", so later columns
                // keep their index.
                if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK) {
                    values << QStringLiteral("?");
                    types << QStringLiteral("error");
                    continue;
                }
                switch (cell.type) {
                case FREEXL_CELL_INT:
                    values << QString::number(cell.value.int_value);
                    types << QStringLiteral("number");
                    break;
                case FREEXL_CELL_DOUBLE:
                    values << numberText(cell.value.double_value);
                    types << QStringLiteral("number");
                    break;
                // Inline and shared-string texts both come back as UTF-8 text.
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                    values << QString::fromUtf8(cell.value.text_value);
                    types << QStringLiteral("text");
                    break;
                case FREEXL_CELL_DATE:
                    values << QString::fromUtf8(cell.value.text_value);
                    types << QStringLiteral("date");
                    break;
                // Time-only cells are typed "datetime" as well.
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    values << QString::fromUtf8(cell.value.text_value);
                    types << QStringLiteral("datetime");
                    break;
                // Any other kind, such as a blank cell, becomes a null value typed "empty".
                default:
                    values << QString();
                    types << QStringLiteral("empty");
                }
            }
            sheet.rows.push_back(values);
            sheet.types.push_back(types);
        }
        sheets.push_back(sheet);
    }
    freexl_close(handle);
    return sheets;
}

// Waits at most 120000 ms. Only standard output is returned and standard error is dropped; with
// status given, a crashed program reports -1 instead of an exit code.
inline QByteArray runTool(const QString& program, const QStringList& args, int* status = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    if (status)
        *status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

// Column letters of a cell reference ("AB12" → 27).
inline int columnOf(const QString& ref) {
    // Reads letters up to the first non-letter in base 26 with A as 1: "AB12" gives 1, then 1 × 26
    // + 2 = 28, and the result is 0-based.
    int col = 0;
    for (QChar c : ref) {
        if (!c.isLetter())
            break;
        col = col * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return col - 1;
}

// One sheet of an .xlsx (1-based), read from the archive; number cells are marked "number"
// with their style index appended ("number:2") so that dates can be told from amounts.
inline ReadSheet readXlsxSheet(const QString& path, int sheet) {
    ReadSheet out;
    // unzip -p writes the member to standard output, so the XML of sheet N is read in memory and
    // nothing is extracted.
    const QByteArray xml = runTool(QStringLiteral("unzip"),
                                   {QStringLiteral("-p"), path,
                                    QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheet)});
    QXmlStreamReader r(xml);
    int col = -1;
    QString type, style, text;
    while (!r.atEnd()) {
        r.readNext();
        // Each row element starts a new row; its r attribute is not read, so rows are numbered by
        // the order in which they appear.
        if (r.isStartElement() && r.name() == QLatin1String("row")) {
            out.rows.emplace_back();
            out.types.emplace_back();
        } else if (r.isStartElement() && r.name() == QLatin1String("c")) {
            // The r attribute places the value in a column, t gives its kind, and s gives the
            // style index carried into "number:<s>".
            col = columnOf(r.attributes().value(QLatin1String("r")).toString());
            type = r.attributes().value(QLatin1String("t")).toString();
            style = r.attributes().value(QLatin1String("s")).toString();
            text.clear();
        } else if (r.isStartElement() &&
                   (r.name() == QLatin1String("t") || r.name() == QLatin1String("v"))) {
            // Text of t and v children is appended, so an inline string's t and a value's v both
            // end up in text.
            text += r.readElementText();
        } else if (r.isEndElement() && r.name() == QLatin1String("c")) {
            QStringList& values = out.rows.back();
            QStringList& types = out.types.back();
            // Columns skipped before this cell are filled as empty so that values[col] exists.
            while (values.size() <= col) {
                values << QString();
                types << QStringLiteral("empty");
            }
            values[col] = text;
            // A missing t or t="n" means a number; any other t counts as text.
            types[col] = type.isEmpty() || type == QLatin1String("n")
                             ? QStringLiteral("number:") + style
                             : QStringLiteral("text");
        }
    }
    return out;
}

// Sheet names in the order of the workbook's sheet elements.
inline QStringList xlsxSheetNames(const QString& path) {
    const QByteArray xml = runTool(QStringLiteral("unzip"),
                                   {QStringLiteral("-p"), path, QStringLiteral("xl/workbook.xml")});
    QStringList names;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("sheet"))
            names << r.attributes().value(QLatin1String("name")).toString();
    }
    return names;
}

// The records of a .csv as the sqlite3 shell imports them (it reads RFC 4180 and skips the
// byte-order mark), `columns` fields each.
inline std::vector<QStringList> readCsv(const QString& path, int columns) {
    QStringList names, cols;
    for (int i = 0; i < columns; ++i)
        names << QStringLiteral("c%1").arg(i);
    // The table exists before .import, so the shell reads the first CSV line as data and the
    // titles come back as the first record.
    const QString create = QStringLiteral("CREATE TABLE t(%1);").arg(names.join(QLatin1Char(',')));
    // json_array escapes line breaks, so each record is one output line even when a field holds a
    // newline.
    const QString select =
        QStringLiteral("SELECT json_array(%1) FROM t ORDER BY rowid;").arg(names.join(QLatin1Char(',')));
    // The shell runs each argument after the database in turn: create, then import, then select.
    const QByteArray out = runTool(
        QStringLiteral("sqlite3"),
        {QStringLiteral(":memory:"), create, QStringLiteral(".import --csv '%1' t").arg(path), select});
    std::vector<QStringList> rows;
    for (const QByteArray& line : out.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        QStringList row;
        // Each array element is taken as a string.
        for (const QJsonValue& v : QJsonDocument::fromJson(line).array())
            row << v.toString();
        rows.push_back(row);
    }
    return rows;
}

} // namespace tavenor::store::test
