// What tests look at in the main window, reached through the parts it offers
// and the windows it shows, as its menus and panels reach them.
#pragma once

#include "KDGYInfo_Control.h"
#include "kdgymidi_panel.h"
#include "kdgyprocess_panel.h"
#include "kdgyusb_frame.h"
#include "wxgypanel_axis.h"

#include <wx/toolbar.h>

#include <vector>

// Takes a test from the main window to the state it wants to check by asking the frame's document,
// sync, session, developer and area parts anew on each call; nothing is kept here. Switches come
// back as 0 or 1, and the current receiver as a copy. The panel getters return new vectors of
// plain pointers, which own nothing and hold good only while the panels exist.
struct FrameParts {
    static Preset& PresetOf(KDGYUSB_frame& frame) { return frame.Document().GetPreset(); }
    static int MonitorOf(KDGYUSB_frame& frame) { return frame.Sync().IsMonitoring() ? 1 : 0; }
    static ReceiverEntry CurrentOf(KDGYUSB_frame& frame) { return frame.Session().Current(); }
    static int SoloIndexOf(KDGYUSB_frame& frame) { return frame.Sync().SoloIndex(); }
    static int MutedOf(KDGYUSB_frame& frame) { return frame.Sync().IsMuted() ? 1 : 0; }
    static CKDGYDebugDialog& DebugDialogOf(KDGYUSB_frame& frame) { return frame.Developer().DebugDialog(); }
    static wxkdPaintPacer& LivePaintOf(KDGYUSB_frame& frame) { return frame.Area().LivePaint(); }

    // The receiver box on the toolbar.
    static KDGYInfo_Control* InfoControlOf(KDGYUSB_frame& frame)
    {
        // The box is recognised by its class, and the first match wins; the toolbar pointer is
        // used unchecked, so the frame must have one.
        for (wxWindow* child : frame.GetToolBar()->GetChildren())
            if (auto* box = wxDynamicCast(child, KDGYInfo_Control))
                return box;
        return nullptr;
    }

    static std::vector<wxGYpanel_axis*> AxisPanelsOf(KDGYUSB_frame& frame)
    {
        std::vector<wxGYpanel_axis*> panels;
        for (std::size_t i = 0; i < frame.Area().AxisPanelCount(); ++i)
            panels.push_back(frame.Area().AxisPanel(i));
        return panels;
    }

    static std::vector<KDGYProcess_Panel*> ProcessPanelsOf(KDGYUSB_frame& frame)
    {
        std::vector<KDGYProcess_Panel*> panels;
        // The module list gives the count and the typed getter the panel, so both must use the
        // same index.
        for (std::size_t i = 0; i < frame.Area().ModulePanels(ModuleList::Process).size(); ++i)
            panels.push_back(frame.Area().ProcessPanel(i));
        return panels;
    }

    static std::vector<KDGYMIDI_Panel*> MidiPanelsOf(KDGYUSB_frame& frame)
    {
        std::vector<KDGYMIDI_Panel*> panels;
        for (std::size_t i = 0; i < frame.Area().ModulePanels(ModuleList::Midi).size(); ++i)
            panels.push_back(frame.Area().MidiPanel(i));
        return panels;
    }
};
