#pragma once
// TFuncRightForm ("功能权限"): a check tree of the five groups and their functions. Unchecked
// functions are hidden from the side bars from the next start on.

#include "../Lifecycle.h"

#include <QDialog>

class QTreeWidget;

namespace tavenor::app {

class TFuncRightForm : public QDialog {
    Q_OBJECT
public:
    TFuncRightForm(TDM& dm, UserPrompts& prompts, QWidget* parent = nullptr);

private:
    void save();

    TDM& dm_;
    UserPrompts& prompts_;
    QTreeWidget* checkTree_;
};

} // namespace tavenor::app
