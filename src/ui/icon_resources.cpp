#include "icon_resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside of any namespace.
static void initIconsResource()
{
    Q_INIT_RESOURCE(icons);
}

void ensureIconResources()
{
    static const bool done = [] {
        initIconsResource();
        return true;
    }();
    Q_UNUSED(done);
}
