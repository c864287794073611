// Running test code inside a modal dialog's event loop: the code is queued
// before the dialog is shown and runs once the dialog's loop takes events.
#pragma once

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/stopwatch.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

#include <functional>

// Lets timers and events run until `done` holds or `milliseconds` passed;
// the result is `done()` at the end.
inline bool YieldUntil(const std::function<bool()>& done, long milliseconds = 5000)
{
    const wxStopWatch watch;
    while (!done() && watch.Time() < milliseconds) {
        wxYield();
        wxMilliSleep(5);
    }
    return done();
}

// The modal dialog of type T that is open now, or null.
template <typename T>
T* OpenModalDialog()
{
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<T*>(window);
        if (dialog && dialog->IsModal())
            return dialog;
    }
    return nullptr;
}

// Queues `during` to run inside the next modal loop; whatever modal dialog
// of type T is still open afterwards is ended, so a test never waits on it.
template <typename T>
void WhileModal(std::function<void(T* dialog)> during)
{
    wxTheApp->CallAfter([during] {
        T* dialog = OpenModalDialog<T>();
        during(dialog);
        if (T* still = OpenModalDialog<T>())
            still->EndModal(wxID_CANCEL);
    });
}
