/*
 * Runs a page's one-time load before its first refresh, and swallows mouse presses.
 */
#include "uBasePage.h"

#include <QMouseEvent>

namespace tavenor::app {

void TBasePage::activate() {
    if (!loaded_) {
        loaded_ = true;
        load();
    }
    refresh();
}

void TBasePage::mousePressEvent(QMouseEvent* event) { event->accept(); }

} // namespace tavenor::app
