#include "MessageBoxes.h"

#include "store/forms/uFuncForms.h"

namespace tavenor::app {

void MessageBoxes::info(const QString& text) { store::infoBox(owner_, text); }

void MessageBoxes::warn(const QString& text) { store::warnBox(owner_, text); }

bool MessageBoxes::ask(const QString& question) { return store::askBox(owner_, question); }

std::optional<QString> MessageBoxes::input(const QString& caption, const QString& prompt,
                                           bool hidden) {
    QString value;
    if (!store::inputBox(owner_, caption, prompt, value, hidden))
        return std::nullopt;
    return value;
}

} // namespace tavenor::app
