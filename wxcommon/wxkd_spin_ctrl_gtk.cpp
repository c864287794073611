#include "wxkd_spin_ctrl.h"

// The entry and the two buttons are parts of one GTK widget, so a style given
// to the control reaches all three.
void wxKDSpinCtrl::ApplyCompactStyle()
{
    GTKApplyCssStyle("spinbutton { min-height: 0; padding: 0; }"
                     "spinbutton entry { min-height: 0; min-width: 0; padding: 0 0 0 2px; }"
                     "spinbutton button { min-height: 0; min-width: 0; padding: 0;"
                     " border-width: 0; }");
}
