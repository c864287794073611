#include "main.h"

#include "foreground.h"
#include "kdgyusb_frame.h"
#include "startup_checks.h"
#include "toolkit_fonts.h"
#include "user_dialogs.h"
#include "user_folders.h"

#include <wx/image.h>
#include <wx/log.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

wxIMPLEMENT_APP(MyApp);

namespace {

// Sends log messages to standard error as well as to the usual target, so a
// user who started the editor from a terminal sees why no window opened.
void AlsoLogToStandardError()
{
    new wxLogChain(new wxLogStderr);
}

// The lock's folder, created when missing. When it cannot be made the lock
// falls back to the library's default place rather than stop the editor.
wxString MakeLockFolder(const XdgEnvironment& environment)
{
    const wxString folder = LockFolder(environment);
    std::error_code error;
    std::filesystem::create_directories(std::string(folder.fn_str()), error);
    return error ? wxString() : folder;
}

} // namespace

bool MyApp::OnInit()
{
    // Diagnostic lines must reach a file or pipe as they are printed, and must
    // not be lost in a buffer when the program is stopped by a signal.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);

    // The application name fixes the lock name and the resources folder
    // (<prefix>/share/gyusb-editor), whatever the executable is called.
    SetAppName("gyusb-editor");

    const XdgEnvironment environment = XdgEnvironment::FromProcess();
    m_checker = std::make_unique<wxSingleInstanceChecker>(wxString::Format("%s", GetAppName()),
                                                          MakeLockFolder(environment));
    if (m_checker->IsAnotherRunning()) {
        AlsoLogToStandardError();
        wxLogMessage("Another instance of Gyrot USB Editor is already running.");
        return false;
    }

    BringProcessToForeground();
    StartFontSetUp();

    wxImage::AddHandler(new wxPNGHandler);
    wxInitAllImageHandlers();

    if (!wxApp::OnInit())
        return false;

    m_macObject = std::make_unique<KDMacObject>();
    InstallDialogs(MakeWxDialogs());

    auto* frame = new KDGYUSB_frame(nullptr, wxID_ANY, "Kordane Gyrot USB", StandardResourcesFolder(),
                                    ChooseUserFolders(wxGetCwd(), environment));
    // A failed resources check has already closed the window; the program
    // ends when it is gone.
    if (!IsScheduledForDestruction(frame))
        frame->Show(true);
    return true;
}

int MyApp::OnExit()
{
    m_checker.reset();
    wxApp::OnExit();
    return 0;
}

MyApp::~MyApp()
{
    m_macObject.reset();
}
