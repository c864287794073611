#include "receiver_step_mark.h"

#include <wx/dcbuffer.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>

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

// Drawn smoothed: at seven pixels a plain circle is a jagged square.
void KDGYReceiverStepMark::vOnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC paint(this);
    if (!DrawBackgroundBitmap(paint)) {
        paint.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
        paint.Clear();
    }
    wxGCDC dc(paint);
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    if (!gc)
        return;
    const wxSize size = GetClientSize();
    const wxColour& colour = m_inStep ? m_inStepColour : m_unknownColour;
    gc->SetPen(wxPen(colour, 1));
    gc->SetBrush(m_inStep ? wxBrush(colour) : *wxTRANSPARENT_BRUSH);
    // A one-pixel line is centred on its path: half a pixel in keeps it whole.
    gc->DrawEllipse(0.5, 0.5, size.x - 1.0, size.y - 1.0);
}
