// A native push button that draws its background picture when the system asks
// it to erase its background; the native button then draws itself over it.
#pragma once

#include "wxkd_background_bitmap.h"

#include <wx/button.h>

class wxKDButton : public wxKDBackgroundBitmap<wxButton>
{
public:
    wxKDButton() = default;
    wxKDButton(wxWindow* parent, wxWindowID id, const wxString& label,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = 0, const wxValidator& validator = wxDefaultValidator,
               const wxString& name = wxButtonNameStr);
    ~wxKDButton() override = default;

private:
    void OnEraseBackground(wxEraseEvent& event);

    wxDECLARE_DYNAMIC_CLASS(wxKDButton);
    wxDECLARE_EVENT_TABLE();
};
