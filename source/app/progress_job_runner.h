// Runs a job that talks to the receiver behind a progress dialog: burn, erase
// all, read-back. The main window's tick advances the job and updates its dialog.
//
// A wx progress dialog runs the event loop while it is made and in every
// Update, so the link timer, the tick and queued events run inside it. The
// runner therefore never closes the dialog, nor hands on the job's end, from
// code that may run inside one of those calls: a tick that comes in there
// leaves job and dialog alone, and the end is taken once the outermost call
// into the dialog has returned.
#pragma once

#include "progress_job.h"
#include "user_dialogs.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>

class wxWindow;

struct ProgressDialogText {
    wxString title;
    wxString message;
    int maximum = 1;
    long style = 0;
};

class ProgressJobRunner {
public:
    using EndHandler = std::function<void()>;

    explicit ProgressJobRunner(int tickMs) : m_tickMs(tickMs) {}
    ~ProgressJobRunner();

    // Shows the dialog and keeps `job` running behind it. Once the job has
    // ended and its dialog is closed, `onEnd` is queued on `parent`, so it
    // runs after the handler that noticed the end has returned. False, with
    // nothing started, while another job runs.
    bool Start(std::shared_ptr<ProgressJob> job, const ProgressDialogText& text, wxWindow* parent,
               EndHandler onEnd);
    // One tick of the main window: steps the job, moves the bar, takes a
    // press of Cancel and closes the dialog of a job that ended.
    void Tick();
    bool IsBusy() const { return m_job != nullptr; }

private:
    class DialogCall;

    void UpdateDialog();
    void EndIfDone();

    int m_tickMs;
    std::int64_t m_elapsedMs = 0;
    std::shared_ptr<ProgressJob> m_job;
    std::unique_ptr<ProgressDisplay> m_dialog;
    wxWindow* m_parent = nullptr;
    EndHandler m_onEnd;
    // Calls into the dialog on the stack: while one runs, so does the event loop.
    int m_callsIntoDialog = 0;
};
