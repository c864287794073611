#include "kdgyusb_frame.h"

#include "user_dialogs.h"

// Offering a preset file to a newly connected receiver needs the preset files
// of the library; until the editor can load them it has none to offer and
// says so.
void KDGYUSB_frame::vDownloadDefaultPreset()
{
    Dialogs().ShowMessage("No default preset found to download.", "Warning",
                          wxOK | wxICON_INFORMATION, this);
}
