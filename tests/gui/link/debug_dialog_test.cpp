/*
 * Drives the debug dialog against one simulated receiver and reads back what its two text boxes
 * show. The fixture connects a UsbLink and hands its address to a fresh dialog. The tests then
 * press the capture toggles, move reports with SendCommand and Process, and call vShowTraffic to
 * bring the captured ones into the boxes. Capture is switched on before the traffic it is to
 * record, and the boxes stay as they are until vShowTraffic runs with the link connected. The last
 * test shows the dialog on the screen and measures the drawn text in a copy of its pixels.
 */
#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include <algorithm>
#include <vector>

#include "CKDGYDebugDialog.h"
#include "gysim.h"
#include "screenshot.h"
#include "sim_setup.h"
#include "usb_link.h"

namespace {

constexpr const char* kPath = "sim-debug";

class DebugDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The simulation is set up before Connect, which opens the same path.
        UseOneSimulatedReceiver(kPath);
        ASSERT_TRUE(link.Connect(kPath));
        dialog = new CKDGYDebugDialog(nullptr, &link);
    }

    void TearDown() override
    {
        dialog->Destroy();
        gysim::Reset();
    }

    // SetValue changes the button without sending an event, so the event a real press would cause
    // is built here and processed before Toggle returns.
    void Toggle(int id, bool pressed)
    {
        auto* toggle = wxDynamicCast(dialog->FindWindow(id), wxToggleButton);
        ASSERT_NE(toggle, nullptr);
        toggle->SetValue(pressed);
        wxCommandEvent event(wxEVT_TOGGLEBUTTON, id);
        event.SetEventObject(toggle);
        event.SetInt(pressed);
        toggle->GetEventHandler()->ProcessEvent(event);
    }

    void Click(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(dialog->FindWindow(id));
        dialog->FindWindow(id)->GetEventHandler()->ProcessEvent(event);
    }

    // The id must belong to a text control, because the result of the cast is used unchecked.
    wxString Text(int id) const { return wxDynamicCast(dialog->FindWindow(id), wxTextCtrl)->GetValue(); }

    // The number of bytes on each line of a hex text.
    static std::vector<int> BytesPerLine(const wxString& text)
    {
        std::vector<int> counts;
        // The text ends with a line break, so this mode also returns an empty piece after it; the
        // check for empty lines keeps that from counting as a line of 0 bytes.
        wxStringTokenizer lines(text, "\n", wxTOKEN_RET_EMPTY_ALL);
        while (lines.HasMoreTokens()) {
            const wxString line = lines.GetNextToken();
            // A byte takes three characters, two digits and a blank: "00 " gives 3 / 3 = 1 and a
            // full line gives 48 / 3 = 16.
            if (!line.empty())
                counts.push_back(static_cast<int>(line.length() / 3));
        }
        return counts;
    }

    UsbLink link;
    CKDGYDebugDialog* dialog = nullptr;
};

// The first byte stands on a line of its own and the other 38 are broken after 16, which gives 16,
// 16 and 6.
TEST_F(DebugDialogTest, ASentReportShowsAsLinesOf1And16And16And6Bytes)
{
    Toggle(CKDGYDebugDialog::ID_CAPTURE_ALL, true);
    EXPECT_TRUE(link.Device().IsCapturing());
    ASSERT_TRUE(link.SendCommand(UsbCommand::Ping));
    dialog->vShowTraffic();

    const wxString sent = Text(CKDGYDebugDialog::ID_LOG_TEXT);
    EXPECT_EQ(BytesPerLine(sent), (std::vector<int>{1, 16, 16, 6}));
    EXPECT_TRUE(sent.StartsWith("00 \n45 00 00 ")) << sent;
    EXPECT_TRUE(sent.EndsWith(" 00 00 \n")) << sent;
    EXPECT_TRUE(Text(CKDGYDebugDialog::ID_RECEIVED_TEXT).empty());

    // The answer arrives with Process, so the received box could be checked as empty before it.
    // The second vShowTraffic must add the answer without repeating the report already shown as
    // sent.
    ASSERT_TRUE(link.Process());
    dialog->vShowTraffic();
    EXPECT_TRUE(Text(CKDGYDebugDialog::ID_RECEIVED_TEXT).StartsWith("32 \n")) << Text(CKDGYDebugDialog::ID_RECEIVED_TEXT);
    EXPECT_EQ(Text(CKDGYDebugDialog::ID_LOG_TEXT), sent) << "nothing more was sent";
}

TEST_F(DebugDialogTest, TheMonitorToggleShowsReceivedMonitorReportsOnly)
{
    Toggle(CKDGYDebugDialog::ID_CAPTURE_MONITOR, true);
    ASSERT_TRUE(link.SendCommand(UsbCommand::Ping));
    ASSERT_TRUE(link.Process());
    dialog->vShowTraffic();
    EXPECT_EQ(BytesPerLine(Text(CKDGYDebugDialog::ID_LOG_TEXT)), (std::vector<int>{1, 16, 16, 6}));
    EXPECT_TRUE(Text(CKDGYDebugDialog::ID_RECEIVED_TEXT).empty()) << "a status answer is not shown";

    ASSERT_TRUE(link.SetMonitor(kMonitorAxis, true));
    ASSERT_TRUE(link.Process());
    dialog->vShowTraffic();
    // Moves the simulated clock instead of sleeping, so the test does not depend on real time.
    gysim::AdvanceClock(10);
    ASSERT_TRUE(link.Process());
    dialog->vShowTraffic();

    const wxString received = Text(CKDGYDebugDialog::ID_RECEIVED_TEXT);
    EXPECT_TRUE(received.StartsWith("Monitor: B1 \n03 ")) << received;
    // Mid(9) drops "Monitor: ", whose nine characters would otherwise count as three more bytes on
    // the first line. The exact list of counts also shows that a single report arrived.
    EXPECT_EQ(BytesPerLine(received.Mid(9)), (std::vector<int>{1, 16, 16, 6}));
}

TEST_F(DebugDialogTest, CaptureStaysOnWhileEitherToggleIsPressed)
{
    // The two toggles share the device's one capture state: releasing the first must not end the
    // capture the second still asks for.
    Toggle(CKDGYDebugDialog::ID_CAPTURE_ALL, true);
    Toggle(CKDGYDebugDialog::ID_CAPTURE_MONITOR, true);
    Toggle(CKDGYDebugDialog::ID_CAPTURE_ALL, false);
    EXPECT_TRUE(link.Device().IsCapturing());
    Toggle(CKDGYDebugDialog::ID_CAPTURE_MONITOR, false);
    EXPECT_FALSE(link.Device().IsCapturing());

    // A dialog without a link must accept vShowTraffic and simply show nothing.
    CKDGYDebugDialog unlinked(nullptr, nullptr);
    unlinked.vShowTraffic();
    EXPECT_EQ(unlinked.GetId(), 449);
    EXPECT_EQ(unlinked.GetTitle(), "debug Dialog");
}

TEST_F(DebugDialogTest, ButtonsCarryTheirLabelsTrailingBlanksIncluded)
{
    const std::pair<int, const char*> labels[] = {
        {CKDGYDebugDialog::ID_PRINT_DEBUG, "Print Debug"},
        {CKDGYDebugDialog::ID_ERASE_LOG, "Erase 1"},
        {CKDGYDebugDialog::ID_ERASE_RECEIVED, "Erase 2"},
        {CKDGYDebugDialog::ID_CAPTURE_ALL, "USB Debug    "},
        {CKDGYDebugDialog::ID_CAPTURE_MONITOR, "USB Debug 2  "},
    };
    for (const auto& [id, label] : labels) {
        wxWindow* button = dialog->FindWindow(id);
        ASSERT_NE(button, nullptr) << label;
        EXPECT_EQ(button->GetLabel(), label) << id;
    }
}

TEST_F(DebugDialogTest, LogLinesAndButtons)
{
    dialog->vAppendLog(" Midi Send from module 2\n");
    dialog->vAppendLog("Sending update for ALL modules\n");
    const wxString log = " Midi Send from module 2\nSending update for ALL modules\n";
    EXPECT_EQ(Text(CKDGYDebugDialog::ID_LOG_TEXT), log);

    Toggle(CKDGYDebugDialog::ID_CAPTURE_ALL, true);
    link.SendCommand(UsbCommand::Ping);
    link.Process();
    // The report and its answer are captured but not yet shown when the link closes. They have to
    // survive the disconnect and appear after the next Connect.
    link.Disconnect();
    dialog->vShowTraffic();
    EXPECT_EQ(Text(CKDGYDebugDialog::ID_LOG_TEXT), log) << "nothing is drained while not connected";
    ASSERT_TRUE(link.Connect(kPath));
    dialog->vShowTraffic();
    // Skips the two log lines, which are plain text and would be counted as bytes too.
    EXPECT_EQ(BytesPerLine(Text(CKDGYDebugDialog::ID_LOG_TEXT).Mid(log.length())), (std::vector<int>{1, 16, 16, 6}));

    const wxString logBefore = Text(CKDGYDebugDialog::ID_LOG_TEXT);
    const wxString receivedBefore = Text(CKDGYDebugDialog::ID_RECEIVED_TEXT);
    ASSERT_FALSE(receivedBefore.empty());
    Click(CKDGYDebugDialog::ID_PRINT_DEBUG);
    EXPECT_EQ(Text(CKDGYDebugDialog::ID_LOG_TEXT), logBefore) << "Print Debug changes nothing";
    EXPECT_EQ(Text(CKDGYDebugDialog::ID_RECEIVED_TEXT), receivedBefore);
    EXPECT_TRUE(link.Device().IsCapturing());
    // The boxes are erased one after the other, so that the log, still filled after the first
    // click, proves that each button clears its own box.
    Click(CKDGYDebugDialog::ID_ERASE_RECEIVED);
    EXPECT_TRUE(Text(CKDGYDebugDialog::ID_RECEIVED_TEXT).empty());
    EXPECT_FALSE(Text(CKDGYDebugDialog::ID_LOG_TEXT).empty());
    Click(CKDGYDebugDialog::ID_ERASE_LOG);
    EXPECT_TRUE(Text(CKDGYDebugDialog::ID_LOG_TEXT).empty());
}

// Columns from the first to the last dark (text) pixel inside `area`.
int InkWidth(const wxImage& image, const wxRect& area)
{
    // Both start just outside the area on the opposite side, so an area without ink gives a
    // negative width: for columns 0 to 99 it is -1 - 100 + 1 = -100, which fails a check for a
    // minimum width.
    int first = area.GetRight() + 1;
    int last = area.GetLeft() - 1;
    for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
        for (int x = area.GetLeft(); x <= area.GetRight(); ++x)
            if (image.GetRed(x, y) < 100 && image.GetGreen(x, y) < 100 && image.GetBlue(x, y) < 100) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return last - first + 1;
}

// Both areas hold whole 16-byte lines. Such a line is 47 characters of ink
// ("XX " sixteen times without the last blank), so its ink is wider than 46
// characters only when the area shows it to its end.
TEST_F(DebugDialogTest, ShownDialogShowsWholeLinesAndIsSavedAsAScreenshot)
{
    Toggle(CKDGYDebugDialog::ID_CAPTURE_ALL, true);
    dialog->vAppendLog("Sending update for ALL modules\n");
    link.SendCommand(UsbCommand::ReadFriendlyName);
    link.Process();
    dialog->vShowTraffic();
    dialog->Show();
    // At least 200 ms of event handling, so that the window is on the screen and painted before
    // its pixels are copied.
    for (int k = 0; k < 20; ++k) {
        wxYield();
        wxMilliSleep(10);
    }

    const wxRect area = dialog->GetScreenRect();
    ASSERT_GT(area.width, 600);
    ASSERT_GT(area.height, 600);
    wxBitmap shot(area.width, area.height);
    {
        // The inner block ends the memory DC, which releases the bitmap before it is converted to
        // an image.
        wxScreenDC screen;
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    const wxImage pixels = shot.ConvertToImage();
    for (int id : {CKDGYDebugDialog::ID_LOG_TEXT, CKDGYDebugDialog::ID_RECEIVED_TEXT}) {
        wxWindow* text = dialog->FindWindow(id);
        // The copy starts at the dialog's corner, so screen positions are made relative to that
        // corner.
        const wxRect textArea(text->GetScreenPosition() - area.GetPosition(), text->GetSize());
        // Averaged over 48 characters in the box's own font. At 8 pixels a character the ink has
        // to be wider than 46 * 8 = 368.
        const int characterWidth = text->GetTextExtent(wxString('0', 48)).x / 48;
        EXPECT_GT(InkWidth(pixels, textArea), 46 * characterWidth) << "text " << id;
    }
    EXPECT_TRUE(SaveScreenshot(dialog, "debug_dialog.png"));
    dialog->Hide();
}

} // namespace
