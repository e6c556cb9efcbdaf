#pragma once
// The message boxes of the program: information and warning ("友情提示") and the yes/no
// question ("询问"), owned by a window so they stay in front of it.

#include "../Lifecycle.h"
#include "uInfoTip.h"

#include <QPointer>
#include <QWidget>

namespace tavenor::app {

class MessageBoxes : public UserPrompts {
public:
    explicit MessageBoxes(QWidget* owner) : owner_(owner) {}
    void info(const QString& text) override;
    void warn(const QString& text) override;
    void warnTitled(const QString& title, const QString& text) override;
    bool ask(const QString& question) override;
    std::optional<QString> input(const QString& caption, const QString& prompt, bool hidden,
                                 const QString& value = QString()) override;
    std::optional<QString> chooseFile(const QString& kind, bool save,
                                      const QString& fileName) override;

    // The borderless tip inside the owner window, without a button.
    void showProgress(const QString& text) override;
    void hideProgress() override;
    void openUrl(const QString& url) override;

private:
    QPointer<QWidget> owner_;
    QPointer<TInfoTipForm> progress_;
};

} // namespace tavenor::app
