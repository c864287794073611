#include "settings_file.h"

#include <wx/convauto.h>

std::unique_ptr<wxFileConfig> OpenSettingsFile(const wxString& fileName)
{
    // The relative-path style keeps a bare file name relative to the working
    // directory instead of the user's settings folder.
    return std::make_unique<wxFileConfig>("Kordane Gyrot USB", wxEmptyString, fileName,
                                          wxEmptyString,
                                          wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_RELATIVE_PATH,
                                          wxConvAuto());
}
