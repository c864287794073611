/*
 * Fits the saved height and position to the screens there are now, by plain arithmetic on
 * rectangles.
 */
#include "window_placement.h"

#include <algorithm>

namespace {

int VisibleArea(const wxRect& window, const wxRect& screen)
{
    const wxRect shown = window.Intersect(screen);
    return shown.IsEmpty() ? 0 : shown.width * shown.height;
}

int Inside(int start, int length, int areaStart, int areaLength)
{
    // The outer max lets the start edge win when the length does not fit: start 50, length 1200 in
    // an area from 0 to 1000 gives min(50, -200), then 0.
    return std::max(areaStart, std::min(start, areaStart + areaLength - length));
}

}

int StartHeight(const SavedWindowGeometry& saved, int fitted, int full, int screenHeight)
{
    const int wanted = saved.height > 0 ? saved.height : full;
    // The fitted height wins over the screen: fitted 700 on a screen of 600 gives 700.
    return std::max(fitted, std::min(wanted, screenHeight));
}

wxPoint PositionOnScreens(const wxRect& window, const std::vector<wxRect>& screens)
{
    if (screens.empty())
        return window.GetPosition();
    const wxRect* best = &screens.front();
    for (const wxRect& screen : screens)
        if (VisibleArea(window, screen) > VisibleArea(window, *best))
            best = &screen;
    if (best->Contains(window))
        return window.GetPosition();
    return wxPoint(Inside(window.x, window.width, best->x, best->width),
                   Inside(window.y, window.height, best->y, best->height));
}
