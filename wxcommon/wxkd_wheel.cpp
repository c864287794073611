#include "wxkd_wheel.h"

#include <wx/scrolwin.h>

#include <algorithm>

namespace {

// What GTK and wxWidgets scroll by for one wheel notch over a scrolled window.
constexpr int kLinesPerNotch = 3;

wxScrollHelper* ScrolledAncestor(wxWindow* control)
{
    for (wxWindow* window = control->GetParent(); window; window = window->GetParent()) {
        if (auto* scrolled = dynamic_cast<wxScrollHelper*>(window))
            return scrolled;
        if (window->IsTopLevel())
            break;
    }
    return nullptr;
}

}

bool wxkdScrollAncestor(wxWindow* control, const wxMouseEvent& event)
{
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || event.GetWheelDelta() == 0)
        return false;
    wxScrollHelper* area = ScrolledAncestor(control);
    if (!area)
        return false;
    // A partial notch of a touchpad scrolls by what it is worth, in whole lines.
    const int lines = event.GetWheelRotation() * kLinesPerNotch / event.GetWheelDelta();
    int x = 0;
    int y = 0;
    area->GetViewStart(&x, &y);
    // Scroll takes -1 as "leave as it is", so the top is 0, never less.
    area->Scroll(x, std::max(0, y - lines));
    return true;
}

void wxkdWheelEditsOnlyWithFocus(wxWindow* control)
{
    control->Bind(wxEVT_MOUSEWHEEL, [control](wxMouseEvent& event) {
        if (control->HasFocus() || !wxkdScrollAncestor(control, event))
            event.Skip();
    });
}
