#pragma once
// TBasePage: a page shown inside the main window. It loads what it needs the first time it is
// shown and refreshes every time navigation shows it again.

#include <QVBoxLayout>
#include <QWidget>

namespace tavenor::app {

class TBasePage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Called by navigation each time the page is shown: load() once, then refresh().
    void activate();
    // Called by navigation after activate() when a side-bar item shows this page; a page shown
    // by several items (the query page) learns which one.
    virtual void showItem(const QString& caption) { Q_UNUSED(caption); }

protected:
    virtual void load() {}
    virtual void refresh() {}
    // A press inside a page never reaches the frame below it (it does not drag the window).
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool loaded_ = false;
};

// A page of a subsystem inside the main window's page frame: the page fills the host, which
// calls its load() on the first show and its refresh() on every show.
template <typename Page>
class TPageHost : public TBasePage {
public:
    TPageHost(Page* page, QWidget* parent) : TBasePage(parent), page_(page) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        page->setParent(this);
        layout->addWidget(page);
    }
    Page* page() const { return page_; }

protected:
    void load() override { page_->load(); }
    void refresh() override { page_->refresh(); }

private:
    Page* page_;
};

} // namespace tavenor::app
