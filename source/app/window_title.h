// The main window's title: product, receiver, modified mark, preset file, solo.
#pragma once

#include <wx/string.h>

#include <optional>

struct TitleState {
    // The connected receiver's friendly name; nothing when none is connected.
    std::optional<wxString> receiverName;
    bool modified = false;
    wxString lastPresetFileName;
    int soloIndex = -1;
};

wxString MakeWindowTitle(const TitleState& state);
