/*
 * Implements the program's prompts for one owner window by passing each call to the store layer's
 * boxes and dialogs with that owner. Input and file choice start from the given text and give
 * nullopt on cancel. One progress tip is created on first use and reused.
 */
#include "MessageBoxes.h"

#include "store/forms/uFuncForms.h"

#include <QDesktopServices>
#include <QUrl>

namespace tavenor::app {

void MessageBoxes::info(const QString& text) { store::infoBox(owner_, text); }

void MessageBoxes::warn(const QString& text) { store::warnBox(owner_, text); }

void MessageBoxes::warnTitled(const QString& title, const QString& text) {
    store::warnBox(owner_, text, title);
}

bool MessageBoxes::ask(const QString& question) { return store::askBox(owner_, question); }

std::optional<QString> MessageBoxes::input(const QString& caption, const QString& prompt,
                                           bool hidden, const QString& value) {
    // The dialog edits a copy seeded with `value`, so the caller's string stays as it was.
    QString typed = value;
    if (!store::inputBox(owner_, caption, prompt, typed, hidden))
        return std::nullopt;
    return typed;
}

std::optional<QString> MessageBoxes::chooseFile(const QString& kind, bool save,
                                                const QString& fileName) {
    QString chosen = fileName;
    const bool ok = save ? store::saveFileDialog(owner_, kind, chosen)
                         : store::openFileDialog(owner_, kind, chosen);
    if (!ok)
        return std::nullopt;
    return chosen;
}

void MessageBoxes::showProgress(const QString& text) {
    if (!owner_)
        return;
    // The QPointer turns null if the tip is destroyed, so the next call creates a new one.
    if (!progress_)
        progress_ = new TInfoTipForm(owner_, TInfoTipForm::Kind::Embedded);
    // Centres the tip in the owner; for example, an 800x600 owner and a 200x100 tip put it at
    // (300, 250).
    progress_->move((owner_->width() - progress_->width()) / 2,
                    (owner_->height() - progress_->height()) / 2);
    progress_->showText(text);
}

void MessageBoxes::hideProgress() {
    if (progress_)
        progress_->hide();
}

void MessageBoxes::openUrl(const QString& url) { QDesktopServices::openUrl(QUrl(url)); }

} // namespace tavenor::app
