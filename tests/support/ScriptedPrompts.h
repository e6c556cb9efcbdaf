#pragma once
// The prompts of a test run: what a window or a run step shows is recorded, its questions and
// input boxes are answered from lists. No box opens, so no test waits on a modal window.

#include "store/UserPrompts.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace tavenor::testing {

struct ScriptedPrompts : store::UserPrompts {
    QStringList infos, warnings, questions;
    // Answers to the questions in turn; "否" when the list runs out.
    QList<bool> answers;
    void info(const QString& t) override { infos << t; }
    void warn(const QString& t) override { warnings << t; }
    bool ask(const QString& q) override {
        questions << q;
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    // Input boxes: "caption|prompt" and the text each opened with, answered from `inputs`
    // (cancelled when it runs out).
    QStringList inputPrompts;
    QStringList inputValues;
    QList<std::optional<QString>> inputs;
    std::optional<QString> input(const QString& caption, const QString& prompt, bool hidden,
                                 const QString& value = QString()) override {
        inputPrompts << caption + QLatin1Char('|') + prompt;
        inputValues << value;
        return inputs.isEmpty() ? std::nullopt : inputs.takeFirst();
    }
    // File dialogs: "kind|open or save|offered name" of each, answered from `files`
    // (cancelled when it runs out).
    QStringList fileRequests;
    QList<std::optional<QString>> files;
    std::optional<QString> chooseFile(const QString& kind, bool save,
                                      const QString& fileName) override {
        fileRequests << kind + (save ? QStringLiteral("|save|") : QStringLiteral("|open|")) + fileName;
        return files.isEmpty() ? std::nullopt : files.takeFirst();
    }
    QStringList urls;
    void openUrl(const QString& u) override { urls << u; }
};

} // namespace tavenor::testing
