#include <gtest/gtest.h>

#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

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
        UseOneSimulatedReceiver(kPath);
        ASSERT_TRUE(link.Connect(kPath));
        dialog = new CKDGYDebugDialog(nullptr, &link);
    }

    void TearDown() override
    {
        dialog->Destroy();
        gysim::Reset();
    }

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

    wxString Text(int id) const { return wxDynamicCast(dialog->FindWindow(id), wxTextCtrl)->GetValue(); }

    // The number of bytes on each line of a hex text.
    static std::vector<int> BytesPerLine(const wxString& text)
    {
        std::vector<int> counts;
        wxStringTokenizer lines(text, "\n", wxTOKEN_RET_EMPTY_ALL);
        while (lines.HasMoreTokens()) {
            const wxString line = lines.GetNextToken();
            if (!line.empty())
                counts.push_back(static_cast<int>(line.length() / 3));
        }
        return counts;
    }

    UsbLink link;
    CKDGYDebugDialog* dialog = nullptr;
};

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
    gysim::AdvanceClock(10);
    ASSERT_TRUE(link.Process());
    dialog->vShowTraffic();

    const wxString received = Text(CKDGYDebugDialog::ID_RECEIVED_TEXT);
    EXPECT_TRUE(received.StartsWith("Monitor: B1 \n03 ")) << received;
    EXPECT_EQ(BytesPerLine(received.Mid(9)), (std::vector<int>{1, 16, 16, 6}));
}

TEST_F(DebugDialogTest, CaptureStaysOnWhileEitherToggleIsPressed)
{
    Toggle(CKDGYDebugDialog::ID_CAPTURE_ALL, true);
    Toggle(CKDGYDebugDialog::ID_CAPTURE_MONITOR, true);
    Toggle(CKDGYDebugDialog::ID_CAPTURE_ALL, false);
    EXPECT_TRUE(link.Device().IsCapturing());
    Toggle(CKDGYDebugDialog::ID_CAPTURE_MONITOR, false);
    EXPECT_FALSE(link.Device().IsCapturing());

    CKDGYDebugDialog unlinked(nullptr, nullptr);
    unlinked.vShowTraffic();
    EXPECT_EQ(unlinked.GetId(), 449);
    EXPECT_EQ(unlinked.GetTitle(), "debug Dialog");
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
    link.Disconnect();
    dialog->vShowTraffic();
    EXPECT_EQ(Text(CKDGYDebugDialog::ID_LOG_TEXT), log) << "nothing is drained while not connected";
    ASSERT_TRUE(link.Connect(kPath));
    dialog->vShowTraffic();
    EXPECT_EQ(BytesPerLine(Text(CKDGYDebugDialog::ID_LOG_TEXT).Mid(log.length())), (std::vector<int>{1, 16, 16, 6}));

    Click(CKDGYDebugDialog::ID_PRINT_DEBUG);
    EXPECT_FALSE(Text(CKDGYDebugDialog::ID_LOG_TEXT).empty());
    EXPECT_FALSE(Text(CKDGYDebugDialog::ID_RECEIVED_TEXT).empty());
    Click(CKDGYDebugDialog::ID_ERASE_RECEIVED);
    EXPECT_TRUE(Text(CKDGYDebugDialog::ID_RECEIVED_TEXT).empty());
    EXPECT_FALSE(Text(CKDGYDebugDialog::ID_LOG_TEXT).empty());
    Click(CKDGYDebugDialog::ID_ERASE_LOG);
    EXPECT_TRUE(Text(CKDGYDebugDialog::ID_LOG_TEXT).empty());
}

TEST_F(DebugDialogTest, ShownDialogIsSavedAsAScreenshot)
{
    Toggle(CKDGYDebugDialog::ID_CAPTURE_ALL, true);
    dialog->vAppendLog("Sending update for ALL modules\n");
    link.SendCommand(UsbCommand::ReadFriendlyName);
    link.Process();
    dialog->vShowTraffic();
    dialog->Show();
    for (int k = 0; k < 20; ++k) {
        wxYield();
        wxMilliSleep(10);
    }

    const wxRect area = dialog->GetScreenRect();
    ASSERT_GT(area.width, 600);
    ASSERT_GT(area.height, 600);
    EXPECT_TRUE(SaveScreenshot(dialog, "debug_dialog.png"));
    dialog->Hide();
}

} // namespace
