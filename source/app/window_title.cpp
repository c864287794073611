/*
 * Joins the title from left to right; a nameless receiver with changes and no preset file gives
 * "Kordane Gyrot USB - unnamed : *----".
 */
#include "window_title.h"

wxString MakeWindowTitle(const TitleState& state)
{
    wxString receiver;
    if (state.receiverName)
        receiver = state.receiverName->empty() ? wxString("unnamed") : *state.receiverName;

    wxString title = "Kordane Gyrot USB";
    title += wxString::Format(" - %s : ", receiver);
    if (state.modified)
        title += "*";
    title += state.lastPresetFileName.empty() ? wxString("----") : state.lastPresetFileName;
    // -1 means no solo; the index itself is not shown.
    if (state.soloIndex != -1)
        title += " [SOLO] ";
    return title;
}
