// Set-up and tear-down shared by the window tests that run the editor on the
// real clock against simulated receivers.
#pragma once

#include "kdgyusb_frame.h"
#include "temporary_working_folder.h"
#include "user_dialogs.h"

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <gtest/gtest.h>

#include <memory>

// Enters the test's working folder and puts one preset in its library: without
// one, a receiver that connects is asked no question.
inline void EnterFolderWithOneLibraryPreset(TemporaryWorkingFolder& folder)
{
    ASSERT_TRUE(folder.Entered());
    ASSERT_TRUE(wxFileName::Mkdir("kdlibrary/presets", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(wxCopyFile(GY_SAMPLE_PRESET, "kdlibrary/presets/gig.gys"));
}

// Destroys the window, lets the toolkit finish with it, and puts back the
// dialogs the test had replaced.
inline void CloseWindowAndRestoreDialogs(KDGYUSB_frame* frame, std::unique_ptr<UserDialogs>& previous)
{
    if (frame)
        frame->Destroy();
    wxTheApp->ProcessIdle();
    InstallDialogs(std::move(previous));
}
