#pragma once
// Function rights: the user switches functions off so that they no longer show in the side
// bars. The switched-off captions are kept one per line in dUserCfg FuncRight/Orlisk and take
// effect at the next start: an item whose caption is listed is hidden, and a group whose items
// are all hidden is hidden itself.

#include "Navigation.h"

#include <QSet>
#include <QSqlDatabase>
#include <QStringList>

namespace tavenor::app {

inline const QString kMsgRightsSaved = QStringLiteral("权限设置成功，下次启动时生效！");
inline const QString kRightsNote = QStringLiteral("提示：未设置的功能，下次启动时不显示");

// One group of the rights tree: a page caption and the functions of its side bar.
struct RightsGroup {
    QString caption;
    QStringList functions;
};

// The five groups of the rights tree, taken from the side bars so the captions always agree.
QList<RightsGroup> rightsGroups();

QStringList readSwitchedOffFunctions(const QSqlDatabase& db);
void writeSwitchedOffFunctions(const QSqlDatabase& db, const QStringList& captions);

struct HiddenNavigation {
    QSet<QString> items;  // item captions
    QSet<QString> groups; // group captions
};

HiddenNavigation planHiddenNavigation(const QList<NavGroup>& groups,
                                      const QStringList& switchedOff);

} // namespace tavenor::app
