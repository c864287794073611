// The mouse wheel in a scrolled editor area. Over a control that does not
// have the keyboard focus the wheel scrolls the area the control sits in, so
// that a musician scrolling down a column of panels never changes a setting
// by passing over it; once the user has clicked into a control (or tabbed to
// it), the wheel edits that control.
#pragma once

#include <wx/event.h>
#include <wx/window.h>

// Scrolls the nearest scrolled ancestor of `control` by the wheel turn of
// `event`, three lines a notch as the area itself scrolls under the wheel.
// Returns false when `control` sits in no scrolled window or the turn is not
// vertical; the caller then lets the event go on.
bool wxkdScrollAncestor(wxWindow* control, const wxMouseEvent& event);

// For controls that handle the wheel themselves (the system's spin controls
// and choices): the wheel edits them only while they have the focus and
// otherwise scrolls their area.
void wxkdWheelEditsOnlyWithFocus(wxWindow* control);
