#pragma once
// The steps of the run that other parts of the program own, gathered in one place: each part
// fills its hook here, and the program entry hands the set to the main window.

#include "Lifecycle.h"

namespace tavenor::app {

LifecycleHooks standardHooks();

} // namespace tavenor::app
