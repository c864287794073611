// A label drawn by us over its background picture (or its background colour),
// so it never shows the system's grey and never flickers. It is built on the
// generic static text because native labels receive no paint events on GTK.
#pragma once

#include "wxkd_background_bitmap.h"
#include "wxkd_label.h"

#include <wx/generic/stattextg.h>

#include <map>

class wxKDStaticText : public wxKDBackgroundBitmap<wxGenericStaticText>
{
public:
    wxKDStaticText() = default;
    wxKDStaticText(wxWindow* parent, wxWindowID id, const wxString& label,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = 0, const wxString& name = wxStaticTextNameStr);
    ~wxKDStaticText() override = default;

    // Creates the window of a label made by the default constructor (as when
    // created by class name), with the same painting as the full constructor.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& label,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxString& name = wxStaticTextNameStr);

    // Paints the control onto any device context: what the paint handler draws.
    void Draw(wxDC& dc);

    bool SetFont(const wxFont& font) override;

    // Takes a new text without repainting or resizing, and keeps the best size
    // the label had: for a label of a fixed size whose owner repaints it, as
    // with every live value. Telling the label and all the windows it lies in
    // that their best size may have changed costs more than the text.
    void SetLabelUnpainted(const wxString& label) { m_labelOrig = label; }

private:
    // What a label in one font knows of one line of text.
    struct KnownLine {
        wxSize extent;
        wxKDShapedText shaped;
    };

    void Draw(wxkdLivePaint& paint);
    KnownLine& Known(wxkdLivePaint& paint, const wxString& line);
    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

    // The sizes and shapes of texts in this label's font, shared with every
    // label in the same font; found again after a font change.
    std::map<wxString, KnownLine>* m_knownLines = nullptr;
    wxKDLabelFontCache m_fonts;

    wxDECLARE_DYNAMIC_CLASS(wxKDStaticText);
    wxDECLARE_EVENT_TABLE();
};
