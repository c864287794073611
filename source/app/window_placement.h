// Where the main window starts: its height and its position on the screens,
// from what the user left at the end of the last run. The window's width is
// fixed by the resize rule; only the height and the position are the user's.
#pragma once

#include <wx/gdicmn.h>

#include <optional>
#include <vector>

struct SavedWindowGeometry {
    std::optional<wxPoint> position;
    // 0 when no height was saved: the first start.
    int height = 0;
};

// The height the main window starts with: the saved height, or on the first
// start the height that shows the whole panel column (`full`); never taller
// than the screen's work area, nor shorter than the height the window was
// fitted to (`fitted`).
int StartHeight(const SavedWindowGeometry& saved, int fitted, int full, int screenHeight);

// A position that would put part of `window` off the screens is moved inside
// the screen that shows most of it, or inside the first screen when none shows
// any of it; a window larger than that screen keeps its top left corner on it.
wxPoint PositionOnScreens(const wxRect& window, const std::vector<wxRect>& screens);
