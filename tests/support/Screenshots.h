#pragma once
// What the screenshot programs share: prompts that never wait for a click (texts go to the
// terminal, questions are answered no) and saving a window's picture once it is painted.

#include "store/UserPrompts.h"

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <cstdio>

namespace tavenor::testing {

struct TerminalPrompts : store::UserPrompts {
    void info(const QString& t) override { std::fprintf(stderr, "info: %s\n", qPrintable(t)); }
    void warn(const QString& t) override { std::fprintf(stderr, "warn: %s\n", qPrintable(t)); }
    bool ask(const QString&) override { return false; }
};

// Saves `widget` as folder/name.png; false (and a line on the terminal) when it cannot.
inline bool saveScreenshot(QWidget* widget, const QString& folder, const QString& name) {
    QCoreApplication::processEvents();
    QTest::qWait(150); // let the window system paint the fonts in
    const bool ok = widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    std::fprintf(stderr, "%s %s.png\n", ok ? "saved" : "FAILED", qPrintable(name));
    return ok;
}

} // namespace tavenor::testing
