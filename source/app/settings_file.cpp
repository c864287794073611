#include "settings_file.h"

#include <wx/convauto.h>
#include <wx/filename.h>

#include <filesystem>
#include <string>
#include <system_error>

std::unique_ptr<wxFileConfig> OpenSettingsFile(const wxString& fileName)
{
    // The relative-path style keeps a bare file name relative to the working
    // directory instead of the user's settings folder.
    return std::make_unique<wxFileConfig>("Kordane Gyrot USB", wxEmptyString, fileName,
                                          wxEmptyString,
                                          wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_RELATIVE_PATH,
                                          wxConvAuto());
}

bool MakeSettingsFolder(const wxString& fileName)
{
    const wxString folder = wxFileName(fileName).GetPath();
    if (folder.empty())
        return true;
    std::error_code error;
    std::filesystem::create_directories(std::string(folder.fn_str()), error);
    return !error;
}
