#pragma once
#include <QRect>

// One screen as the window-size computation sees it.
struct ScreenInfo
{
    bool primary = false;
    QRect geometry;          // virtual-desktop pixels
    QRect availableGeometry; // without task bars

    bool operator==(const ScreenInfo& other) const
    {
        return primary == other.primary && geometry == other.geometry && availableGeometry == other.availableGeometry;
    }
    bool operator!=(const ScreenInfo& other) const { return !(*this == other); }
};
