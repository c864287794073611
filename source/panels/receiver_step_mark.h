// The small round mark in a module panel's header that tells whether the
// connected receiver is known to hold the module as the panel shows it: a
// filled dot when it is, an empty ring when that is not known. Its tooltip
// says which, in words.
#pragma once

#include "wxkd_background_bitmap.h"

#include <wx/colour.h>
#include <wx/window.h>

class KDGYReceiverStepMark : public wxKDBackgroundBitmap<wxWindow> {
public:
    // `inStepColour` fills the dot, `unknownColour` draws the ring; the mark
    // starts unknown.
    KDGYReceiverStepMark(wxWindow* parent, wxWindowID id, const wxRect& area, const wxColour& inStepColour,
                         const wxColour& unknownColour);

    void vShowInStep(bool inStep);
    bool IsInStep() const { return m_inStep; }

    // The tooltip texts of the two states.
    static const char* const kInStepText;
    static const char* const kUnknownText;

private:
    void vOnPaint(wxPaintEvent& event);

    wxColour m_inStepColour;
    wxColour m_unknownColour;
    bool m_inStep = false;
};
