/*
 * Shows log text and hex dumps of receiver traffic side by side. The toggles switch capture on in
 * the link's device; vShowTraffic then takes the captured bytes into m_sent and m_received and
 * appends them through AppendHex and HexLine. Sent bytes share the left area with the log lines,
 * received bytes go to the right one. The controls are not kept as members but found by id at each
 * use, so the ids must stay unique within the dialog.
 */
#include "CKDGYDebugDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <algorithm>

#include "usb_link.h"

wxIMPLEMENT_CLASS(CKDGYDebugDialog, wxDialog);

namespace {

constexpr int kBytesPerLine = 16;
constexpr int kTextWidth = 300;
constexpr int kTextHeight = 600;

// The size test comes first, so front() is not reached on an empty capture. Only the high half of
// the first byte counts: B3 40 passes, B3 alone or 93 40 does not.
bool IsMonitorCapture(const std::vector<unsigned char>& bytes)
{
    return bytes.size() > 1 && (bytes.front() & 0xF0) == 0xB0;
}

} // namespace

CKDGYDebugDialog::CKDGYDebugDialog(wxWindow* parent, UsbLink* link, wxWindowID id, const wxString& title,
                                   const wxPoint& position, const wxSize& size, long style)
    : m_link(link)
{
    // The context help style has to be set before Create to take effect, hence the two-step
    // construction.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS | wxDIALOG_EX_CONTEXTHELP);
    Create(parent, id, title, position, size, style, "dialog");

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(CreateTextArea(ID_LOG_TEXT), 0, wxALL, 2);
    row->Add(CreateTextArea(ID_RECEIVED_TEXT), 0, wxALL, 2);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    buttons->Add(new wxButton(this, ID_PRINT_DEBUG, "Print Debug"), 0, wxALL, 2);
    buttons->Add(new wxButton(this, ID_ERASE_LOG, "Erase 1"), 0, wxALL, 2);
    buttons->Add(new wxButton(this, ID_ERASE_RECEIVED, "Erase 2"), 0, wxALL, 2);
    buttons->Add(new wxToggleButton(this, ID_CAPTURE_ALL, "USB Debug    "), 0, wxALL, 2);
    buttons->Add(new wxToggleButton(this, ID_CAPTURE_MONITOR, "USB Debug 2  "), 0, wxALL, 2);
    row->Add(buttons, 0, wxALL, 2);
    SetSizer(row);
    row->Fit(this);
    row->SetSizeHints(this);

    // Bind takes an inclusive id range, so the erase ids, and likewise the capture ids, must stay
    // adjacent in the enum.
    Bind(wxEVT_BUTTON, &CKDGYDebugDialog::vOnButtonClick, this, ID_ERASE_LOG, ID_ERASE_RECEIVED);
    Bind(wxEVT_BUTTON, &CKDGYDebugDialog::vOnButtonClick, this, ID_PRINT_DEBUG);
    Bind(wxEVT_TOGGLEBUTTON, &CKDGYDebugDialog::vOnButtonClick, this, ID_CAPTURE_ALL, ID_CAPTURE_MONITOR);
}

// Byte dumps keep their 16-byte lines whole and their columns aligned. The
// area is at least 300 pixels wide and wide enough for a whole line, "XX "
// sixteen times, beside its scroll bar.
wxTextCtrl* CKDGYDebugDialog::CreateTextArea(int id)
{
    auto* text = new wxTextCtrl(this, id, wxEmptyString, wxDefaultPosition, wxSize(kTextWidth, kTextHeight),
                                wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    text->SetFont(wxFontInfo().Family(wxFONTFAMILY_TELETYPE));
    // Measured after the fixed-width font is set: 3 * 16 = 48 characters, each as wide as a '0'.
    const int lineWidth = text->GetTextExtent(wxString('0', 3 * kBytesPerLine)).x;
    text->SetInitialSize(wxSize(std::max(kTextWidth, text->GetSizeFromTextSize(lineWidth).x), kTextHeight));
    return text;
}

// Gives null for an id that is not a text control; callers use the result unchecked, so pass only
// the two text area ids.
wxTextCtrl* CKDGYDebugDialog::Text(int id) const
{
    return wxDynamicCast(FindWindow(id), wxTextCtrl);
}

bool CKDGYDebugDialog::IsToggleOn(int id) const
{
    const auto* toggle = wxDynamicCast(FindWindow(id), wxToggleButton);
    return toggle && toggle->GetValue();
}

void CKDGYDebugDialog::vAppendLog(const wxString& text)
{
    Text(ID_LOG_TEXT)->AppendText(text);
}

void CKDGYDebugDialog::vOnButtonClick(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_CAPTURE_ALL:
    case ID_CAPTURE_MONITOR:
        // Capture stays on while either toggle is down, so releasing one does not stop the other's
        // display.
        if (m_link)
            m_link->Device().SetCapture(IsToggleOn(ID_CAPTURE_ALL) || IsToggleOn(ID_CAPTURE_MONITOR));
        break;
    case ID_ERASE_LOG:
        Text(ID_LOG_TEXT)->Clear();
        break;
    case ID_ERASE_RECEIVED:
        Text(ID_RECEIVED_TEXT)->Clear();
        break;
    default:
        break;
    }
}

// Each call empties the captures, shown or not, so they never hold stale
// traffic; the monitor toggle shows only received monitor reports.
void CKDGYDebugDialog::vShowTraffic()
{
    if (!m_link || !m_link->IsConnected())
        return;
    HidDevice& device = m_link->Device();
    if (IsToggleOn(ID_CAPTURE_ALL)) {
        device.TakeSentCapture(m_sent);
        device.TakeReceivedCapture(m_received);
        AppendHex(ID_LOG_TEXT, m_sent);
        AppendHex(ID_RECEIVED_TEXT, m_received);
    }
    if (IsToggleOn(ID_CAPTURE_MONITOR)) {
        device.TakeSentCapture(m_sent);
        device.TakeReceivedCapture(m_received);
        AppendHex(ID_LOG_TEXT, m_sent);
        // Sent bytes are shown whatever they are; received bytes that fail this test are dropped,
        // since they have already been taken from the device.
        if (IsMonitorCapture(m_received))
            AppendHex(ID_RECEIVED_TEXT, m_received, "Monitor: ");
    }
}

void CKDGYDebugDialog::AppendHex(int textId, const std::vector<unsigned char>& bytes, const wxString& prefix)
{
    // HexLine turns even an empty vector into a line end, so without this test idle calls would
    // fill the area with blank lines.
    if (!bytes.empty())
        Text(textId)->AppendText(prefix + HexLine(bytes));
}

wxString CKDGYDebugDialog::HexLine(const std::vector<unsigned char>& bytes)
{
    wxString line;
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        line += wxString::Format("%02X ", bytes[k]);
        if (k % kBytesPerLine == 0)
            line += "\n";
    }
    return line + "\n";
}
