#pragma once
// The export of a grid as the user does it: the save dialog with the export formats, the
// extension rule, writing through store/export/GridExport.h, and the failure box.

#include "store/UserPrompts.h"
#include "store/export/GridExport.h"

#include <functional>
#include <memory>

class QWidget;

namespace tavenor::store {

// Asks for a file in the save dialog (named "ExportDialog": the export formats as filters,
// the suggested name or "未命名", read-only files hidden, a question before replacing a file)
// and writes the rows `makeRows` gives in the chosen format. A failure shows
// kExportFailedMessage titled kExportFailedTitle. Returns the file written, or an empty text
// when the user cancelled or writing failed.
QString exportWithDialog(QWidget* parent, UserPrompts& prompts, const QString& suggestedName,
                         const std::function<std::unique_ptr<RowSource>()>& makeRows);

// The same without the dialog, for a name and format already chosen.
bool exportToFile(UserPrompts& prompts, const QString& fileName, ExportFormat format,
                  RowSource& rows, const QString& sheetName);

} // namespace tavenor::store
