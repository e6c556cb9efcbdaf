#pragma once
// TComingSoonPage: what a navigation item shows while its function is still being built, so
// that no item is a dead click.

#include "uBasePage.h"

class QLabel;

namespace tavenor::app {

inline const QString kComingSoonText = QStringLiteral("该功能正在建设中，敬请期待。");

class TComingSoonPage : public TBasePage {
    Q_OBJECT
public:
    explicit TComingSoonPage(const QString& caption, QWidget* parent = nullptr);
    void setCaption(const QString& caption);

private:
    QLabel* title_;
};

} // namespace tavenor::app
