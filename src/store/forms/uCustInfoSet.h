#pragma once
// TCustInfoSetForm "设置列属性": the column-settings popup of any grid. One row per grid column:
// field name, old title, new title and whether it is shown. Without a configuration group only
// the visibility can be changed (the new-title column is hidden). "保存" applies, "取消"
// discards; the popup also goes away when it loses the focus, and it can be dragged by its body.

#include <QWidget>

class QTableWidget;

namespace tavenor::store {

class DataGrid;

class TCustInfoSetForm : public QWidget {
    Q_OBJECT
public:
    TCustInfoSetForm(DataGrid* grid, const QString& group, QWidget* parent = nullptr);

    // Shows the popup at a point of the parent and waits, polling every 100 ms as the other
    // waits of the program do, until it hides or `closing` turns true.
    void showAndWait(const QPoint& at, const bool& closing);
    // The new titles typed for a configuration group, by field (empty without a group).
    QHash<QString, QString> newTitles() const;

Q_SIGNALS:
    void hidden();

protected:
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void save();

    DataGrid* grid_;
    QString group_;
    QTableWidget* grid2_;
    QPoint dragFrom_;
};

} // namespace tavenor::store
