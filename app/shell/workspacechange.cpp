/*
 * Relays the screen list's change signal as workspaceChanged, logging it, from construction on.
 */
#include "shell/workspacechange.h"

#include "shell/platformscreens.h"

#include <QDebug>

WorkspaceChange::WorkspaceChange()
{
    connect(PlatformScreens::instance(), &PlatformScreens::screensChanged, this, [this] {
        qInfo() << "Workspace changed";
        emit workspaceChanged();
    });
}
