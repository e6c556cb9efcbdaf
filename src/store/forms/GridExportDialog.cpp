#include "GridExportDialog.h"

#include "store/Database.h"
#include "uFuncForms.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>

namespace tavenor::store {

namespace {

// Hides the files the user may not write, as the export has always done; folders stay.
class WritableFilesOnly : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (!files)
            return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        return info.isDir() || info.isWritable();
    }
};

} // namespace

bool exportToFile(UserPrompts& prompts, const QString& fileName, ExportFormat format,
                  RowSource& rows, const QString& sheetName) {
    ExportOutcome outcome;
    try {
        outcome = exportRows(rows, fileName, format, sheetName);
    } catch (const DbError& e) {
        outcome.error = e.message();
    }
    if (!outcome.ok)
        prompts.warnTitled(kExportFailedTitle, kExportFailedMessage);
    return outcome.ok;
}

QString exportWithDialog(QWidget* parent, UserPrompts& prompts, const QString& suggestedName,
                         const std::function<std::unique_ptr<RowSource>()>& makeRows) {
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("ExportDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setProxyModel(new WritableFilesOnly(&dialog));
    dialog.setNameFilters(exportFilters());
    if (!lastSaveFolder().isEmpty())
        dialog.setDirectory(lastSaveFolder());
    dialog.selectFile(suggestedName.isEmpty() ? kUnnamedExport : suggestedName);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().first();
    rememberSaveFolder(chosen);
    // A name typed with a known extension ("账户变动.xlsx") is saved as that, whatever the filter
    // shows; a name without one takes the filter's format and extension.
    const ExportFormat format = exportFormatForPath(chosen).value_or(
        exportFormatAt(int(exportFilters().indexOf(dialog.selectedNameFilter()))));
    const QString fileName = withExportExtension(chosen, format);
    // The dialog asked about the name as typed; a name the extension changed is asked here.
    if (fileName != chosen && QFileInfo::exists(fileName) &&
        !prompts.ask(QStringLiteral("%1 已存在。\n要替换它吗?").arg(QFileInfo(fileName).fileName())))
        return {};
    std::unique_ptr<RowSource> rows;
    try {
        rows = makeRows();
    } catch (const DbError&) {
        prompts.warnTitled(kExportFailedTitle, kExportFailedMessage);
        return {};
    }
    if (!rows || !exportToFile(prompts, fileName, format, *rows, suggestedName))
        return {};
    return fileName;
}

} // namespace tavenor::store
