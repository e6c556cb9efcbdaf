#pragma once
// What the program asks of the user: the information and warning boxes ("友情提示"), the
// yes/no question ("询问"), an input box, a file dialog, a progress text and the system
// browser. Every window
// and every run step asks through this interface; the main window answers with message boxes,
// tests answer with a script, so no test waits on a modal box.

#include <QString>
#include <optional>

namespace tavenor::store {

class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    virtual void info(const QString& text) = 0;
    virtual void warn(const QString& text) = 0;
    virtual bool ask(const QString& question) = 0;
    // A warning box under a title of its own (the export's "注意"); the plain warning where
    // the answerer shows no titles.
    virtual void warnTitled(const QString& title, const QString& text) { warn(text); }
    // An input box pre-filled with `value` (what the user typed before a refusal, or the name
    // being changed); nothing when cancelled. Hidden input shows no characters (passwords).
    virtual std::optional<QString> input(const QString& caption, const QString& prompt,
                                         bool hidden, const QString& value = QString()) {
        return std::nullopt;
    }
    // A file dialog of a kind of fileDialogSpec (uFunc.h), opening or saving, offering
    // `fileName`; the chosen path, nothing when cancelled.
    virtual std::optional<QString> chooseFile(const QString& kind, bool save,
                                              const QString& fileName) {
        return std::nullopt;
    }
    // A text shown without a button while a long step runs, and its end.
    virtual void showProgress(const QString& text) {}
    virtual void hideProgress() {}
    // A page of the program's web site, in the system browser.
    virtual void openUrl(const QString& url) {}
};

} // namespace tavenor::store
