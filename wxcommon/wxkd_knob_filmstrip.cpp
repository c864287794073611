/*
 * Draws the knob cap once for every whole degree into one tall transparent picture and hands out
 * the place of each frame. DrawFilmstrip() fills the cells that wxkdFilmstripCell() names, and the
 * knob asks the same function where to read, so both sides share one layout. The shading is the
 * same in each frame; only the groove turns.
 */
#include "wxkd_knob_filmstrip.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/pen.h>

namespace {

// Must equal kColumns * kFilmstripRows: 3 * 120 = 360.
constexpr int kFrames = 360;
constexpr int kColumns = 3;

// One frame, centred on its pixel (24, 24) because the knob draws it with its
// top-left corner 24 pixels up and left of its own centre: a dark rim, a cap lit from the upper left, and a light pointer
// groove from near the centre to near the rim.
void DrawFrame(wxGraphicsContext& context, double left, double top, int degrees)
{
    const double cx = left + 24;
    const double cy = top + 24;
    context.SetPen(*wxTRANSPARENT_PEN);

    context.SetBrush(context.CreateRadialGradientBrush(cx, cy + 2, cx, cy + 2, 23,
                                                       wxColour(10, 10, 12, 150), wxColour(0, 0, 0, 0)));
    // The shadow sits 2 pixels low and ends at 24 + 2 + 23 = 49. Nothing clips it to its 50 pixel
    // cell, so a larger one would spill into the next frame.
    context.DrawEllipse(cx - 23, cy - 21, 46, 46);

    context.SetBrush(context.CreateLinearGradientBrush(cx - 21, cy - 21, cx + 21, cy + 21,
                                                       wxColour(120, 124, 132), wxColour(28, 30, 34)));
    context.DrawEllipse(cx - 21, cy - 21, 42, 42);

    context.SetBrush(context.CreateRadialGradientBrush(cx - 6, cy - 7, cx - 6, cy - 7, 22,
                                                       wxColour(104, 108, 116), wxColour(48, 51, 57)));
    context.DrawEllipse(cx - 17, cy - 17, 34, 34);

    const double a = degrees * 3.14159265 / 180.0;
    wxPen groove(wxColour(238, 240, 244), 3);
    groove.SetCap(wxCAP_ROUND);
    context.SetPen(groove);
    context.StrokeLine(cx + 6 * std::cos(a), cy - 6 * std::sin(a),
                       cx + 14 * std::cos(a), cy - 14 * std::sin(a));
}

wxBitmap DrawFilmstrip()
{
    wxImage strip(kColumns * kFilmstripFrameSize, kFilmstripRows * kFilmstripFrameSize);
    strip.InitAlpha();
    // InitAlpha() starts out opaque, so the picture is cleared to transparent.
    std::fill(strip.GetAlpha(), strip.GetAlpha() + strip.GetWidth() * strip.GetHeight(), 0);
    {
        // The context copies its drawing back into the image when it is destroyed, so it must end
        // before the bitmap is made.
        std::unique_ptr<wxGraphicsContext> context(wxGraphicsContext::Create(strip));
        if (!context)
            return wxBitmap(strip);
        context->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        for (int frame = 0; frame < kFrames; ++frame) {
            const wxRect cell = wxkdFilmstripCell(frame);
            DrawFrame(*context, cell.x, cell.y, frame);
        }
    }
    return wxBitmap(strip);
}

}

wxRect wxkdFilmstripCell(int frame)
{
    // Dividing first drops the remainder: frame 250 is column 2, row 10, at (100, 500).
    return wxRect(frame / kFilmstripRows * kFilmstripFrameSize,
                  frame % kFilmstripRows * kFilmstripFrameSize,
                  kFilmstripFrameSize, kFilmstripFrameSize);
}

const wxBitmap& wxkdKnobFilmstrip()
{
    static const wxBitmap strip = DrawFilmstrip();
    return strip;
}
