#include "StandardHooks.h"

namespace tavenor::app {

LifecycleHooks standardHooks() {
    LifecycleHooks hooks;
    return hooks;
}

} // namespace tavenor::app
