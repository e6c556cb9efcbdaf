#pragma once
// TImportDataForm "导入数据": the spreadsheet import of goods (商品信息导入) or of income and
// expense records (收支记录导入) in three pages without tabs; the window is dragged by any page.
//
// 1. Choose (pgChoose): the field edFile ("点击此处, 选择要导入的EXCEL文件") opens the file dialog
//    (.xls, .xlsx, .csv) and shows the path; "生成模板" (btnTemplate) writes the template
//    workbook; "下一步" (btnNext, enabled once a file is chosen) loads the work table — a refused
//    file is told in a warning and the page stays; "取 消" (btnCancel).
// 2. Preview (pgPreview): "数据预览" with the sheet's name and counts, the work table in
//    gridPreview (every column 50 pixels; 问题, the reason a row would be refused, wider and
//    next to 行), rows that would be refused in red; "导 入" (btnImport, with rows only), "后 退" (btnBack), "取 消"
//    (btnCancel2). A refused import is told in a warning (the message and each refused row)
//    and the page stays; nothing is written.
// 3. Progress (pgProgress): a progress bar (pbImport), "正在导入, 请稍候..." and "导入成功"
//    (btnDone), enabled after the import, which closes the window.
//
// result(): 0 nothing imported, 1 rows imported, 2 goods imported and new types made; closing
// at any page keeps it. The views hear of the import through the change hub.

#include "GoodsEnv.h"
#include "trade/SheetImport.h"

#include <QDialog>
#include <QPoint>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace tavenor::store {
class DataGrid;
}

namespace tavenor::trade {

class TImportDataForm : public QDialog {
    Q_OBJECT
public:
    TImportDataForm(TGoodsEnv env, ImportKind kind, QWidget* parent = nullptr);

    int importResult() const { return result_; }
    QString fileName() const { return fileName_; }
    int currentPage() const;

    void chooseFile();
    void writeTemplate();
    void next();
    void back();
    void runImport();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QWidget* choosePage();
    QWidget* previewPage();
    QWidget* progressPage();
    void showPreview(const WorkTableLoad& load);

    TGoodsEnv env_;
    ImportKind kind_;
    int result_ = 0;
    QString fileName_;
    QStackedWidget* pages_;
    QLineEdit* edFile_ = nullptr;
    QPushButton* btnNext_ = nullptr;
    QLabel* lbPreview_ = nullptr;
    store::DataGrid* gridPreview_ = nullptr;
    QPushButton* btnImport_ = nullptr;
    QProgressBar* pbImport_ = nullptr;
    QPushButton* btnDone_ = nullptr;
    QPoint dragFrom_;
};

} // namespace tavenor::trade
