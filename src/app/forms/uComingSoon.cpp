#include "uComingSoon.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tavenor::app {

TComingSoonPage::TComingSoonPage(const QString& caption, QWidget* parent) : TBasePage(parent) {
    setObjectName(QStringLiteral("ComingSoonPage"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(caption, this);
    title->setObjectName(QStringLiteral("lbComingSoonTitle"));
    QFont font = title->font();
    font.setPointSize(font.pointSize() + 6);
    font.setBold(true);
    title->setFont(font);
    auto* text = new QLabel(kComingSoonText, this);
    text->setObjectName(QStringLiteral("lbComingSoon"));
    layout->addStretch();
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addStretch(2);
}

} // namespace tavenor::app
