// The main window built for real under Xvfb, in a fresh working directory for
// each test, with the scripted dialogs standing in for every message box; and
// the same with its receiver links driven by delivering their timer events.
#pragma once

#include "CKDGYDebugDialog.h"
#include "frame_children.h"
#include "frame_parts.h"
#include "gysim.h"
#include "kdgymidi_panel.h"
#include "kdgyprocess_panel.h"
#include "kdgyusb_frame.h"
#include "scripted_dialogs.h"
#include "sim_receivers.h"
#include "temporary_working_folder.h"
#include "wxkdGYUSBList.h"
#include "wxgypanel_axis.h"
#include "wxkdUSBConnection.h"

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/ffile.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stopwatch.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

using KDGYUSBFrameTestAccess = FrameParts;

inline const wxString kResources = GY_RESOURCES_DIR;


inline wxString ReadText(const wxString& path)
{
    wxString text;
    wxFFile(path, "r").ReadAll(&text);
    return text;
}

inline void WriteText(const wxString& path, const wxString& text)
{
    wxFFile(path, "w").Write(text);
}

// Runs the event loop for a while so that GTK delivers size and paint events.
inline void Settle(long milliseconds = 300)
{
    const wxStopWatch watch;
    while (watch.Time() < milliseconds) {
        wxYield();
        wxMilliSleep(10);
    }
}

// Counts the warnings and errors logged while it is the active log target.
class LoggedProblems : public wxLog {
public:
    LoggedProblems() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~LoggedProblems() override { wxLog::SetActiveTarget(m_previous); }
    int Count() const { return m_count; }

protected:
    void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Warning)
            ++m_count;
    }

private:
    wxLog* m_previous;
    int m_count = 0;
};

// Flips the "Auto Firmware Check" item as a click does; the window saves the
// settings then.
inline void ToggleAutoFirmwareCheck(KDGYUSB_frame& frame)
{
    wxMenuBar* menuBar = frame.GetMenuBar();
    const bool on = !menuBar->IsChecked(ID_AUTO_FIRMWARE_CHECK);
    menuBar->Check(ID_AUTO_FIRMWARE_CHECK, on);
    wxCommandEvent toggle(wxEVT_MENU, ID_AUTO_FIRMWARE_CHECK);
    toggle.SetInt(on);
    frame.ProcessWindowEvent(toggle);
}

// A closed main window is queued for destruction at the next idle time.
inline bool IsClosed(KDGYUSB_frame* frame)
{
    return wxTheApp->IsScheduledForDestruction(frame);
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty bus of simulated receivers unless a test plugs some in.
        gysim::Reset();
        gysim::UseManualClock();
        ASSERT_TRUE(m_workingFolder.Entered());
    }

    void TearDown() override
    {
        for (KDGYUSB_frame* frame : m_frames)
            if (!IsClosed(frame))
                frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    KDGYUSB_frame* Open(const wxString& resources = kResources)
    {
        auto* frame = new KDGYUSB_frame(nullptr, wxID_ANY, "Kordane Gyrot USB", resources);
        m_frames.push_back(frame);
        return frame;
    }

    // A resources folder with every picture but `missing`.
    wxString ResourcesWithout(const wxString& missing)
    {
        const wxString folder = m_folder + "/resources/";
        wxMkdir(folder);
        wxArrayString files;
        wxDir::GetAllFiles(kResources, &files, "*.png", wxDIR_FILES);
        for (const wxString& file : files) {
            const wxString name = wxFileName(file).GetFullName();
            if (name != missing)
                wxCopyFile(file, folder + name);
        }
        return folder;
    }

    wxString SettingsPath() const { return m_folder + "/gyusb.ini"; }

    TemporaryWorkingFolder m_workingFolder{"gy_main_window"};
    const wxString m_folder = m_workingFolder.Path();
    ScopedScriptedDialogs m_dialogs;
    std::vector<KDGYUSB_frame*> m_frames;
};

// The main window's receiver links, driven by delivering their timer events.
class MainWindowReceiverTest : public MainWindowTest {
protected:
    static void Plug(const std::string& path, const std::string& name)
    {
        ASSERT_TRUE(gysim::AddReceiver(NamedReceiver(path, name)));
    }

    static wxWindow* Child(KDGYUSB_frame* frame, int id) { return FrameChild(frame, id); }
    static wxkdUSBConnection* LinkWindow(KDGYUSB_frame* frame) { return FrameLinkWindow(frame); }
    static wxkdGYUSBList* List(KDGYUSB_frame* frame) { return FrameList(frame); }
    static void Deliver(wxWindow* owner, int timerId) { DeliverTimer(owner, timerId); }
    static void FinishRefresh(KDGYUSB_frame* frame) { FinishListRefresh(FrameList(frame)); }
    static void Tick(KDGYUSB_frame* frame) { Deliver(frame, ID_TICK_TIMER); }
};
