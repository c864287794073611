// Scripted answers for every question, but the real wx progress dialog, which
// runs the event loop inside its construction and its updates: timers and
// queued events run in there, as they do for a user.
#pragma once

#include "scripted_dialogs.h"

#include <wx/progdlg.h>
#include <wx/toplevel.h>

class RealProgressDialogs : public ScriptedDialogs {
public:
    std::unique_ptr<ProgressDisplay> ShowProgress(const wxString& title, const wxString& message,
                                                  int maximum, wxWindow* parent, long style) override
    {
        ScriptedDialogs::ShowProgress(title, message, maximum, parent, style);
        return MakeWxDialogs()->ShowProgress(title, message, maximum, parent, style);
    }
};

// The wx progress dialog on screen now, or null.
inline wxProgressDialog* ShownProgressDialog()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* progress = dynamic_cast<wxProgressDialog*>(window); progress && progress->IsShown())
            return progress;
    return nullptr;
}
