#include "editor/lvResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares a function of the global namespace, so it cannot be used inside one.
static void initLorvaneResources() {
    Q_INIT_RESOURCE(lorvane);
    Q_INIT_RESOURCE(settings);
}

namespace editor {

void registerResources() {
    static const bool registered = (initLorvaneResources(), true);
    Q_UNUSED(registered);
}

} // namespace editor
