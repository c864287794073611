// What the widget GUI tests share: a shown frame to host controls, built
// mouse and key events, a record of the command events that reach the frame,
// and snapshots of what a control paints.
#pragma once

#include <gtest/gtest.h>
#include <vector>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

struct RecordedEvent
{
    wxEventType type;
    int id;
    int value;
    wxObject* source;
};

class WidgetTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts recording command events of `type` that propagate to the frame.
    void Record(const wxEventTypeTag<wxCommandEvent>& type);

    wxFrame* m_frame = nullptr;
    std::vector<RecordedEvent> m_events;
};

enum MouseButtons { kNoButton = 0, kLeftHeld = 1 };

void SendMouse(wxWindow* window, wxEventType type, int x, int y, int buttons = kNoButton,
               bool alt = false);
void SendWheel(wxWindow* window, int rotation, int delta);
void SendKey(wxWindow* window, int keyCode);

// What `control.Draw` paints, on a bitmap of the control's size.
template <class Control>
wxImage Snapshot(Control& control)
{
    wxBitmap bitmap(control.GetSize(), 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        control.Draw(dc);
    }
    return bitmap.ConvertToImage();
}

// True when the pixel is within `tolerance` of the colour in every channel.
::testing::AssertionResult PixelIs(const wxImage& image, int x, int y, const wxColour& colour,
                                   int tolerance = 0);

// What the screen shows of a window after it painted itself, read back from
// the X server with ImageMagick's import, for checking the real paint path; an
// invalid image when the screen cannot be read.
wxImage ScreenPixels(wxWindow* window);
