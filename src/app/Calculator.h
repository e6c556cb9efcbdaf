#pragma once
// "计算器" starts the desktop's own calculator. The known calculators are tried in a fixed order
// of preference (the GNOME, KDE and MATE ones first, xcalc last); the first one found on the
// search path is started, detached, so it outlives the program. Nothing is remembered between
// calls: a calculator installed while the program runs is found at the next click.

#include <QString>
#include <QStringList>

namespace tavenor::app {

// The calculators tried, in order.
const QStringList& knownCalculators();
// The full path of the first known calculator in `searchPaths` (the PATH when empty); empty
// when there is none.
QString findCalculator(const QStringList& searchPaths = {});
// Starts the first calculator found; false when none is found or none would start.
bool startCalculator();

} // namespace tavenor::app
