#include "about_box.h"

#include "web_sites.h"

#include <wx/image.h>

namespace {

// The release number as the maker writes it: major, then minor and build
// packed into the three decimals.
constexpr double kReleaseNumber = 1.047;

} // namespace

wxString AboutVersionText()
{
    // FromCDouble, unlike "%.3f", writes a point whatever the user's locale.
    wxString version = wxString::FromCDouble(kReleaseNumber, 3);
    version.insert(3, ".");
    return version;
}

wxString SoftwareUpdateLabel()
{
    return wxString::Format("Check Software &Update (current: %d.%d.%d)", 1, 2, 3);
}

// Without an icon the toolkit's about box shows its broken-image placeholder.
wxAboutDialogInfo MakeAboutInfo(const wxString& resourcesFolder)
{
    wxAboutDialogInfo info;
    wxImage image;
    if (image.LoadFile(resourcesFolder + "kd_icon.png", wxBITMAP_TYPE_PNG)) {
        image.Rescale(kAboutIconSize, kAboutIconSize, wxIMAGE_QUALITY_HIGH);
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(image));
        info.SetIcon(icon);
    }
    info.SetName("Gyrot USB Editor");
    info.SetVersion(AboutVersionText());
    info.SetWebSite(kMakerWebSite);
    info.SetCopyright("Made by Kordane for the Gyrot motion controller");
    return info;
}
