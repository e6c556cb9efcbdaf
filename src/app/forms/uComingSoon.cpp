/*
 * Builds the placeholder page: a title label from newTitleLabel and a fixed notice, centred
 * horizontally and set above the middle by a stretch of 1 above and 2 below. setCaption lets one
 * instance be reused for another item by retitling it.
 */
#include "uComingSoon.h"

#include "store/forms/uFuncForms.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tavenor::app {

TComingSoonPage::TComingSoonPage(const QString& caption, QWidget* parent) : TBasePage(parent) {
    setObjectName(QStringLiteral("ComingSoonPage"));
    auto* layout = new QVBoxLayout(this);
    auto* title = title_ = store::newTitleLabel(this, QStringLiteral("lbComingSoonTitle"), caption);
    auto* text = new QLabel(kComingSoonText, this);
    text->setObjectName(QStringLiteral("lbComingSoon"));
    layout->addStretch();
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addStretch(2);
}

} // namespace tavenor::app

namespace tavenor::app {
void TComingSoonPage::setCaption(const QString& caption) { title_->setText(caption); }
} // namespace tavenor::app
