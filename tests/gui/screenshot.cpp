/*
 * Both functions end in SaveScreenArea, which copies the screen into a bitmap first and looks for
 * the folder afterwards.
 */
#include "screenshot.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/utils.h>
#include <wx/window.h>

bool SaveScreenshot(wxWindow* window, const wxString& name)
{
    return SaveScreenArea(window->GetScreenRect(), name);
}

bool SaveScreenArea(const wxRect& area, const wxString& name)
{
    wxBitmap shot(area.width, area.height);
    {
        // The block ends the memory DC before the bitmap is saved, as a bitmap should not be used
        // elsewhere while selected into a DC.
        wxScreenDC screen;
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    wxString folder;
    if (!wxGetEnv("GY_TEST_ARTIFACTS", &folder))
        return true;
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return shot.SaveFile(folder + "/" + name, wxBITMAP_TYPE_PNG);
}
