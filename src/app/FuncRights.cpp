/*
 * Builds the rights tree from the navigation data, stores the switched-off captions as
 * newline-separated text in the settings, and turns that list into the sets of side-bar items and
 * groups to hide.
 */
#include "FuncRights.h"

#include "store/ConfigStore.h"

namespace tavenor::app {

namespace {
const QString kGroup = QStringLiteral("FuncRight");
const QString kItem = QStringLiteral("Orlisk");
} // namespace

QList<RightsGroup> rightsGroups() {
    QList<RightsGroup> result;
    for (const MainPage& page : mainPages()) {
        // The page with index 0 gets no rights group.
        if (page.index == 0)
            continue;
        RightsGroup group{page.caption, {}};
        for (const NavGroup& nav : navigationGroupsOfPage(page.index))
            for (const NavItem& item : nav.items)
                if (!item.hiddenByDesign)
                    group.functions << item.caption;
        result << group;
    }
    return result;
}

QStringList readSwitchedOffFunctions(const QSqlDatabase& db) {
    QStringList captions;
    const QString text = store::readSetting(db, kGroup, kItem, QString());
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString caption = line.trimmed(); // lines written elsewhere may end in "\r"
        if (!caption.isEmpty())
            captions << caption;
    }
    return captions;
}

void writeSwitchedOffFunctions(const QSqlDatabase& db, const QStringList& captions) {
    // An empty list stores an empty string, which reads back as no captions.
    store::writeSetting(db, kGroup, kItem, captions.join(QLatin1Char('\n')));
}

HiddenNavigation planHiddenNavigation(const QList<NavGroup>& groups,
                                      const QStringList& switchedOff) {
    HiddenNavigation hidden;
    // With nothing switched off nothing is hidden, not even a group made only of items hidden by
    // design.
    if (switchedOff.isEmpty())
        return hidden;
    for (const NavGroup& group : groups) {
        bool allHidden = true;
        for (const NavItem& item : group.items) {
            if (switchedOff.contains(item.caption))
                hidden.items.insert(item.caption);
            else if (!item.hiddenByDesign)
                allHidden = false;
        }
        if (allHidden)
            hidden.groups.insert(group.caption);
    }
    return hidden;
}

} // namespace tavenor::app
