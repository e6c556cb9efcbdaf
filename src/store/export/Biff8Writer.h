#pragma once
// A small writer of Excel 97-2003 workbooks (BIFF8 inside an OLE2 compound file), enough for
// exporting a grid: text, numbers, amounts, dates and moments, a bold title row. A sheet holds
// 65,536 rows; the caller starts a new sheet when one is full.
//
// Cells stream into a scratch file while they are written; finish() puts the workbook
// globals in front and wraps both in the compound file. Memory stays flat whatever the number
// of rows: only the sector chain (4 bytes per 512 bytes written) is kept.

#include <QFile>
#include <QString>
#include <QTemporaryFile>
#include <memory>
#include <vector>

namespace tavenor::store {

class Biff8Writer {
public:
    static constexpr int kRowsPerSheet = 65536;
    static constexpr int kColumnsPerSheet = 256;

    enum class Style { General, Title, Money, Date, DateTime, Integer };

    // Cells go to a scratch file in `scratchFolder` (the target's folder, so that no other
    // disk needs the room).
    explicit Biff8Writer(const QString& scratchFolder);
    ~Biff8Writer();

    // False when the scratch file cannot be made.
    bool isOpen() const;
    // Starts the next sheet; the first call starts the first one.
    void addSheet(const QString& name);
    void setColumnWidth(int column, int characters);
    // Row and column are counted from 0 within the current sheet.
    void writeText(int row, int column, const QString& text, Style style = Style::General);
    void writeNumber(int row, int column, double value, Style style = Style::General);
    // Writes the workbook to `target` (an open device). False when writing failed anywhere.
    bool finish(QIODevice& target);

    // The serial day number of a moment in the 1900 date system (fractions are the time).
    static double excelSerial(const class QDateTime& moment);

private:
    void record(quint16 type, const QByteArray& body);
    void endSheet();
    void ensureSheetHeader();

    std::unique_ptr<QTemporaryFile> cells_;
    bool ok_ = true;
    struct Sheet {
        QString name;
        qint64 start = 0;           // offset of the sheet's BOF within the scratch file
        qint64 dimensionsAt = 0;    // offset of its DIMENSIONS body, filled in at the end
        int rows = 0;               // last row written + 1
        int columns = 0;            // last column written + 1
    };
    std::vector<Sheet> sheets_;
    std::vector<std::pair<int, int>> widths_; // for the current sheet, written at its start
    bool sheetHeaderWritten_ = false;
};

} // namespace tavenor::store
