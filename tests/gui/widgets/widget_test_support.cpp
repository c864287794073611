/*
 * Hosts a control under test in a shown frame, hands it events built in memory and reads back what
 * it did. SetUp has to run before Record, which binds to the frame; what reaches the frame then
 * gathers in m_events in order of arrival. The Send functions run the handlers before they return,
 * so a test can check the effect on its next line.
 */
#include "widget_test_support.h"

#include <cstdlib>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/utils.h>

void WidgetTest::SetUp()
{
    m_frame = new wxFrame(nullptr, wxID_ANY, "widget test", wxPoint(0, 0), wxSize(400, 300));
    m_frame->Show();
    wxYield();
}

void WidgetTest::TearDown()
{
    // Destroy only deletes at idle time: hide the frame first so that it
    // never covers the next test's frame on screen.
    m_frame->Hide();
    m_frame->Destroy();
    wxYield();
}

void WidgetTest::Record(const wxEventTypeTag<wxCommandEvent>& type)
{
    // The handler does not call Skip, so a recorded event goes no further than this binding.
    m_frame->Bind(type, [this](wxCommandEvent& event) {
        m_events.push_back({event.GetEventType(), event.GetId(), event.GetInt(), event.GetEventObject()});
    });
}

void SendMouse(wxWindow* window, wxEventType type, int x, int y, int buttons, bool alt)
{
    wxMouseEvent event(type);
    event.SetPosition(wxPoint(x, y));
    // Tells whether the button is held during the event, apart from the event's type: a drag is a
    // motion event with kLeftHeld.
    event.SetLeftDown((buttons & kLeftHeld) != 0);
    event.SetAltDown(alt);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    window->GetEventHandler()->ProcessEvent(event);
}

void SendWheel(wxWindow* window, int rotation, int delta)
{
    wxMouseEvent event(wxEVT_MOUSEWHEEL);
    // Rotation counts in units of delta: -120 with a delta of 120 is one notch down, 240 is two
    // notches up.
    event.m_wheelRotation = rotation;
    event.m_wheelDelta = delta;
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

void SendKey(wxWindow* window, int keyCode)
{
    wxKeyEvent event(wxEVT_KEY_DOWN);
    event.m_keyCode = keyCode;
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

::testing::AssertionResult PixelIs(const wxImage& image, int x, int y, const wxColour& colour,
                                   int tolerance)
{
    const int r = image.GetRed(x, y);
    const int g = image.GetGreen(x, y);
    const int b = image.GetBlue(x, y);
    if (std::abs(r - colour.Red()) <= tolerance && std::abs(g - colour.Green()) <= tolerance
        && std::abs(b - colour.Blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    // The casts print the channels as numbers; an unsigned char would be streamed as a character.
    return ::testing::AssertionFailure()
           << "pixel (" << x << "," << y << ") is (" << r << "," << g << "," << b << "), expected ("
           << int(colour.Red()) << "," << int(colour.Green()) << "," << int(colour.Blue()) << ")";
}

wxImage ScreenPixels(wxWindow* window)
{
    // Newly created windows are mapped and painted over a few event-loop
    // rounds; give them a quarter of a second.
    window->Refresh();
    window->Update();
    for (int i = 0; i < 25; ++i) {
        wxYield();
        wxMilliSleep(10);
    }
    // The parent's origin is settled by now; a fresh child's own may not be.
    wxRect area = window->GetRect();
    // A child's rectangle is relative to its parent: at (10,10) in a client area that starts at
    // screen (5,30), it is cropped from +15+40.
    if (!window->IsTopLevel())
        area.SetPosition(window->GetParent()->ClientToScreen(area.GetPosition()));
    const wxString file = wxFileName::CreateTempFileName("screen");
    const wxString command = wxString::Format("import -window root -crop %dx%d+%d+%d +repage png:%s",
                                              area.width, area.height, area.x, area.y, file);
    wxImage pixels;
    // Waits for the command; a nonzero exit status leaves the image invalid.
    if (wxExecute(command, wxEXEC_SYNC) == 0)
        pixels.LoadFile(file, wxBITMAP_TYPE_PNG);
    wxRemoveFile(file);
    return pixels;
}
