#include "receiver_step_mark.h"

#include "wxkd_live_paint.h"

const char* const KDGYReceiverStepMark::kInStepText = "The receiver holds this module as shown here.";
const char* const KDGYReceiverStepMark::kUnknownText =
    "The receiver may hold another version of this module: it was not sent, loaded, read or burned "
    "since the receiver was connected, or its last send failed.";

KDGYReceiverStepMark::KDGYReceiverStepMark(wxWindow* parent, wxWindowID id, const wxRect& area,
                                           const wxColour& inStepColour, const wxColour& unknownColour)
    : m_inStepColour(inStepColour), m_unknownColour(unknownColour)
{
    Create(parent, id, area.GetPosition(), area.GetSize(), wxBORDER_NONE);
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetToolTip(kUnknownText);
    Bind(wxEVT_PAINT, &KDGYReceiverStepMark::vOnPaint, this);
}

void KDGYReceiverStepMark::vShowInStep(bool inStep)
{
    if (inStep == m_inStep)
        return;
    m_inStep = inStep;
    SetToolTip(inStep ? kInStepText : kUnknownText);
    Refresh(false);
}

// Drawn smoothed: at seven pixels a plain circle is a jagged square. It is
// drawn straight on GTK's surface: a graphics context made for the window
// asks the X server which monitor the window is on, a round trip per paint
// that cost the start some 13 ms for the sixteen marks of the first screen.
void KDGYReceiverStepMark::vOnPaint(wxPaintEvent&)
{
    wxkdLivePaint paint(*this);
    if (!DrawBackgroundBitmap(paint))
        paint.FillRectangle(GetClientRect(), GetParent()->GetBackgroundColour());
    const wxSize size = GetClientSize();
    const wxColour& colour = m_inStep ? m_inStepColour : m_unknownColour;
    // The ring's box starts a pixel in from the top and left and reaches the
    // right and bottom edges, where the outer half of its line is cut off: the
    // mark has always been drawn so.
    paint.DrawEllipse(wxRect2DDouble(1.0, 1.0, size.x - 1.0, size.y - 1.0), colour, m_inStep);
}
