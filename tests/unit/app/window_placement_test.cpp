#include "window_placement.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowPlacement, StartHeightIsTheSavedOrTheFullColumnWithinTheScreen)
{
    const struct {
        int saved;
        int screen;
        int expected;
    } cases[] = {
        {0, 1050, 900},  // first start: the whole column fits
        {0, 700, 700},   // first start on a small screen: as tall as it allows
        {0, 500, 640},   // never shorter than the fitted window
        {800, 1050, 800}, {1200, 1050, 1050}, {300, 1050, 640},
    };
    for (const auto& c : cases) {
        SavedWindowGeometry saved;
        saved.height = c.saved;
        EXPECT_EQ(StartHeight(saved, 640, 900, c.screen), c.expected) << c.saved << " on " << c.screen;
    }
}

TEST(WindowPlacement, AWindowOffTheScreensComesBackInside)
{
    const std::vector<wxRect> screens = {wxRect(0, 0, 1920, 1050), wxRect(1920, 0, 1280, 1024)};
    const struct {
        wxRect window;
        wxPoint expected;
    } cases[] = {
        {wxRect(100, 50, 860, 900), wxPoint(100, 50)},       // inside: stays
        {wxRect(2000, 20, 860, 900), wxPoint(2000, 20)},     // inside the second screen
        {wxRect(1400, 100, 860, 900), wxPoint(1060, 100)},   // mostly on the first
        {wxRect(1500, 100, 860, 900), wxPoint(1920, 100)},   // mostly on the second
        {wxRect(2500, 600, 860, 900), wxPoint(2340, 124)},   // hangs off the second
        {wxRect(-400, -30, 860, 900), wxPoint(0, 0)},        // off the top left
        {wxRect(5000, 3000, 860, 900), wxPoint(1060, 150)},  // on no screen
        {wxRect(-20, 10, 860, 1200), wxPoint(0, 0)},         // taller than the screen
    };
    for (const auto& c : cases)
        EXPECT_EQ(PositionOnScreens(c.window, screens), c.expected)
            << c.window.x << "," << c.window.y;
}

}
