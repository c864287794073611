// A developer window with the main window's log on the left and, on request,
// the raw receiver traffic: bytes sent on the left, bytes received on the
// right. Two toggles switch the link's traffic capture on; the main window's
// tick drains the capture into the text areas with vShowTraffic.
#pragma once

#include <wx/dialog.h>

#include <vector>

class UsbLink;
class wxTextCtrl;

class CKDGYDebugDialog : public wxDialog
{
public:
    enum {
        ID_ERASE_LOG = 101,
        ID_ERASE_RECEIVED = 102,
        ID_LOG_TEXT = 103,
        ID_RECEIVED_TEXT = 104,
        ID_PRINT_DEBUG = 105,
        ID_CAPTURE_ALL = 106,
        ID_CAPTURE_MONITOR = 107,
    };
    static constexpr long kDefaultStyle = wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER;

    // `link` is not owned and may be null. The main window creates the dialog
    // hidden with id 449.
    CKDGYDebugDialog(wxWindow* parent, UsbLink* link, wxWindowID id = 449, const wxString& title = "debug Dialog",
                     const wxPoint& position = wxDefaultPosition, const wxSize& size = wxSize(200, 200),
                     long style = kDefaultStyle);

    // Appends `text` as it is; log lines carry their own line ends.
    void vAppendLog(const wxString& text);
    // Moves the captured traffic into the text areas, as the toggles ask.
    void vShowTraffic();
    void vOnButtonClick(wxCommandEvent& event);

    // The bytes as text: two hex digits and a blank each, a line end after
    // bytes 0, 16, 32, ... and one more at the end.
    static wxString HexLine(const std::vector<unsigned char>& bytes);

private:
    bool IsToggleOn(int id) const;
    void AppendHex(int textId, const std::vector<unsigned char>& bytes, const wxString& prefix = wxEmptyString);
    wxTextCtrl* CreateTextArea(int id);
    wxTextCtrl* Text(int id) const;

    UsbLink* m_link;
    std::vector<unsigned char> m_sent;
    std::vector<unsigned char> m_received;

    wxDECLARE_CLASS(CKDGYDebugDialog);
};
