// Entry point of every GUI test binary: a plain wxApp is set up once, the
// GoogleTest cases run inside it, and the toolkit is torn down afterwards.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

namespace {

// A failed assertion of the toolkit fails the running test. The toolkit's own
// handler shows a dialog that nobody closes, so the test would hang until its
// time limit instead of failing.
void FailTheRunningTest(const wxString& file, int line, const wxString& function, const wxString& condition,
                        const wxString& message)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wx assertion \"" << condition << "\" failed in " << function << ": " << message;
}

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    wxSetAssertHandler(FailTheRunningTest);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv))
        return 2;
    wxTheApp->SetAppName(GY_APP_NAME);
    wxInitAllImageHandlers();
    wxTheApp->CallOnInit();
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
