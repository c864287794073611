// The skinned widgets: controls that paint a background picture handed to
// them by their parent, a drawn choice, a compact spin control, a rotary knob
// and a bar gauge. Nothing here knows the editor; colours, fonts and pictures
// come from whoever creates the controls.
#pragma once

#include "wxkd_bitmap_button.h"
#include "wxkd_button.h"
#include "wxkd_choice.h"
#include "wxkd_gauge.h"
#include "wxkd_knob.h"
#include "wxkd_panel.h"
#include "wxkd_spin_ctrl.h"
#include "wxkd_static_text.h"
