/*
 * Looks for a calculator by trying each name of a fixed list in order, either to report its full
 * path or to start it detached.
 */
#include "Calculator.h"

#include <QProcess>
#include <QStandardPaths>

namespace tavenor::app {

const QStringList& knownCalculators() {
    static const QStringList names{QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
                                   QStringLiteral("mate-calc"),        QStringLiteral("galculator"),
                                   QStringLiteral("qalculate-gtk"),    QStringLiteral("xcalc")};
    return names;
}

QString findCalculator(const QStringList& searchPaths) {
    // The first name found wins, even when a later one is also installed.
    for (const QString& name : knownCalculators())
        if (const QString program = QStandardPaths::findExecutable(name, searchPaths);
            !program.isEmpty())
            return program;
    return {};
}

bool startCalculator() {
    for (const QString& name : knownCalculators()) {
        const QString program = QStandardPaths::findExecutable(name);
        // A calculator that is found but fails to start does not end the search; the next name is
        // tried.
        if (!program.isEmpty() && QProcess::startDetached(program, {}))
            return true;
    }
    return false;
}

} // namespace tavenor::app
