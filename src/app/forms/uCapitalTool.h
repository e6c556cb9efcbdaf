#pragma once
// TCapitalToolPage, "换算工具": an amount typed in is written in Chinese capital numerals, as on
// a cheque or bill ("转换"), and the result can be put on the clipboard ("到剪贴板").

#include "../Lifecycle.h"
#include "uBasePage.h"

class QLineEdit;
class QPushButton;

namespace tavenor::app {

inline const QString kMsgCapitalNotANumber = QStringLiteral("请输入正确的金额！");
inline const QString kMsgCapitalOutOfRange =
    QStringLiteral("金额必须在0.01到999999999999.99之间！");
inline const QString kMsgCapitalCopied = QStringLiteral("大写金额已复制到剪贴板。");

class TCapitalToolPage : public TBasePage {
    Q_OBJECT
public:
    explicit TCapitalToolPage(UserPrompts& prompts, QWidget* parent = nullptr);

private:
    void convert();
    void copy();

    UserPrompts& prompts_;
    QLineEdit* edAmount_;
    QLineEdit* edCapital_;
    QPushButton* btnConvert_;
    QPushButton* btnCopy_;
};

} // namespace tavenor::app
