// Preset files in the main window under Xvfb: Load, Save As, the recent files,
// the preset offered to a new receiver and the questions before changes could
// be lost, with every dialog scripted and the simulated receiver listening.
#include "main_window_fixture.h"

#include "file_size_limit.h"
#include "new_preset.h"
#include "preset_file.h"
#include "screenshot.h"

#include <wx/filedlg.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>

namespace {

using Access = KDGYUSBFrameTestAccess;

// The file is called "three axis basic" while the preset the tests store in it is called "basic",
// so a test can tell whether a text came from the file name or from the preset.
const char* const kBasic = "three axis basic.gys";

// Reads in binary so that zero bytes and line ends come through unchanged. A file that cannot be
// opened gives an empty string, not an error, so a caller that cuts pieces out of the result has
// to check its size first.
std::string FileBytes(const wxString& path)
{
    std::ifstream in(path.fn_str(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A preset unlike the new one: named, one Process module changed, only MIDI
// modules 1 and 4 enabled, and an eleventh MIDI module no panel shows.
Preset SamplePreset(const std::string& name)
{
    Preset preset = MakeNewPreset();
    preset.SetName(name);
    preset.GetProcess(1)->SetSmooth(9);
    // The count is raised before the loop, so the eleventh module (index 10) gets a defined flag
    // as well: 0, like the others except 1 and 4.
    preset.SetMidiCount(11);
    for (std::size_t i = 0; i < preset.GetMidiCount(); ++i)
        preset.GetMidi(i)->SetEnabled(i == 1 || i == 4 ? 1 : 0);
    return preset;
}

// Monitoring off, Process panel 3 and MIDI panels 1 and 9 expanded.
WindowLayout SampleLayout()
{
    // The two lists hold one flag per panel, six for Process and ten for MIDI, and the position in
    // the list is the panel's index. Tests compare them directly with what Expanded() returns.
    return MakeWindowLayout(0, 3, {0, 0, 0, 1, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0, 0, 1});
}

// Passing std::nullopt for the layout writes a preset without display information, the case the
// loader answers with a notice. The stream closes when the function returns, so the file is
// complete before a window reads it.
void WritePreset(const wxString& path, const Preset& preset, std::optional<WindowLayout> layout)
{
    std::ofstream out(path.fn_str(), std::ios::binary);
    WritePresetFile(out, PresetFile{preset, layout});
}

// Gives 1 or 0 for each panel in panel order, as ints, so that the result compares with the panels
// list of a layout section.
template <typename Panel>
std::vector<int> Expanded(const std::vector<Panel*>& panels)
{
    std::vector<int> flags;
    for (const Panel* panel : panels)
        flags.push_back(panel->IsExpanded() ? 1 : 0);
    return flags;
}

// Has one entry per module of the preset, not per panel: 11 for SamplePreset, whose last module no
// panel shows, so a comparison covers that one too.
std::vector<int> MidiEnabledFlags(const Preset& preset)
{
    std::vector<int> flags;
    for (std::size_t i = 0; i < preset.GetMidiCount(); ++i)
        flags.push_back(preset.GetMidi(i)->GetEnabled());
    return flags;
}

// Every test follows the same order: files and settings are written, the window is opened, the
// answers for the coming dialogs are queued, and then the command runs. Answers of one kind are
// used up in the order they were queued, so the script has to follow the order in which the window
// asks.
class DocumentsTest : public MainWindowReceiverTest {
protected:
    void SetUp() override
    {
        MainWindowReceiverTest::SetUp();
        // wxPATH_MKDIR_FULL creates the missing parent folders too, so kdlibrary needs no call of
        // its own.
        wxFileName::Mkdir(PresetFolder(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        wxFileName::Mkdir(m_folder + "/kdlibrary/gyupdates", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    }

    // The folder in which the Load and Save As dialogs are expected to start.
    wxString PresetFolder() const { return m_folder + "/kdlibrary/presets"; }
    wxString InPresets(const wxString& name) const { return PresetFolder() + "/" + name; }

    // Forgets the dialogs recorded while the window opened, so that record 0 is the first dialog
    // of the action under test. The tests queue their answers after this call.
    KDGYUSB_frame* OpenQuiet()
    {
        KDGYUSB_frame* frame = Open();
        m_dialogs->ClearRecords();
        return frame;
    }

    // A window whose preset has an unsaved edit.
    KDGYUSB_frame* OpenModified()
    {
        KDGYUSB_frame* frame = OpenQuiet();
        // The value is set on the preset directly, past the panel, so the event below has to tell
        // the window of the change. Its int is the index of the changed module and must match the
        // 0 used here.
        Access::PresetOf(*frame).GetProcess(0)->SetSmooth(9);
        wxCommandEvent edit(EVT_PROCESS_MODULE_CHANGED);
        edit.SetInt(0);
        frame->ProcessWindowEvent(edit);
        m_dialogs->ClearRecords();
        return frame;
    }

    // A window connected to the simulated receiver "sim:1", its traffic so far forgotten.
    KDGYUSB_frame* OpenConnected()
    {
        // The receiver is plugged in before the window opens, and the connection is made on the
        // link itself rather than through the Connect command that ConnectAnew uses.
        Plug("sim:1", "Stage Left");
        KDGYUSB_frame* frame = OpenQuiet();
        // EXPECT and not ASSERT, because a googletest ASSERT returns without a value and so does
        // not compile in a function that returns a pointer.
        EXPECT_TRUE(LinkWindow(frame)->Link().Connect("sim:1"));
        gysim::ClearSentReports("sim:1");
        return frame;
    }

    // ProcessWindowEvent runs the handler before it returns, so on return the scripted dialogs
    // have been recorded and the results can be checked without an event loop.
    static void Command(KDGYUSB_frame* frame, int id)
    {
        wxCommandEvent command(wxEVT_MENU, id);
        frame->ProcessWindowEvent(command);
    }

    // The user connects the receiver "sim:1" anew, and the first tick of the
    // connection asks whether to download the preset it offers.
    void ConnectAnew(KDGYUSB_frame* frame)
    {
        // ID_CONNECT works as a toggle: with a connection up, the first command ends it and the
        // second makes the new one. Sending it just once would leave a connected window
        // disconnected.
        if (LinkWindow(frame)->Link().IsConnected())
            Command(frame, ID_CONNECT);
        Command(frame, ID_CONNECT);
        // A failure here leaves this helper alone; the calling test goes on and fails at its own
        // checks.
        ASSERT_TRUE(LinkWindow(frame)->Link().IsConnected());
        // Cleared between connecting and the tick, so that a later ModulesSent() counts what the
        // answer to the download question caused and not the traffic of connecting.
        gysim::ClearSentReports("sim:1");
        Tick(frame);
    }

    // Writes what the link queued to the receiver and counts the modules sent.
    static int ModulesSent(KDGYUSB_frame* frame)
    {
        // Modules are queued by the link and written on its USB timer, so without this delivery
        // the count would miss what has just been queued. One delivery is enough for a whole
        // preset. Tests that need a fresh count call ClearSentReports first.
        Deliver(LinkWindow(frame), wxkdUSBConnection::ID_USB_TIMER);
        int modules = 0;
        for (const gysim::Report& report : gysim::SentReports("sim:1"))
            modules += report[1] == 0xC2 ? 1 : 0;
        return modules;
    }

    // The recent files as the settings file keeps them, most recent first.
    std::vector<wxString> RecentInSettings() const
    {
        // Opens the file anew from disk, so it shows what the window has really written and not
        // what it still holds in memory.
        wxFileConfig settings(wxEmptyString, wxEmptyString, SettingsPath(), wxEmptyString,
                              wxCONFIG_USE_LOCAL_FILE);
        std::vector<wxString> files;
        // The keys run from /file1 to /file9, and the first empty one ends the list. A tenth entry
        // would go unnoticed here, which is why the test of the limit also counts the menu
        // entries.
        for (int i = 1; i <= 9; ++i) {
            const wxString file = settings.Read(wxString::Format("/file%d", i));
            if (file.empty())
                break;
            files.push_back(file);
        }
        return files;
    }

    // The labels come without mnemonics and accelerators, in menu order, so entry 0 is the most
    // recent file.
    static std::vector<wxString> RecentInMenu(KDGYUSB_frame* frame)
    {
        std::vector<wxString> labels;
        wxMenu* entries = frame->GetMenuBar()->FindItem(ID_RECENT_FILES)->GetSubMenu();
        for (wxMenuItem* item : entries->GetMenuItems())
            labels.push_back(item->GetItemLabelText());
        return labels;
    }

    // To be called before the window opens, so that the window finds the list when it reads its
    // settings. The wxFileConfig object writes to disk when it is destroyed at the end of the
    // function. Entries beyond the given list are left as they are: a shorter list does not clear
    // a longer one.
    void WriteRecentFiles(const std::vector<wxString>& files) const
    {
        wxFileConfig settings(wxEmptyString, wxEmptyString, SettingsPath(), wxEmptyString,
                              wxCONFIG_USE_LOCAL_FILE);
        for (std::size_t i = 0; i < files.size(); ++i)
            settings.Write(wxString::Format("/file%d", static_cast<int>(i + 1)), files[i]);
    }

    // Message boxes and file dialogs share one list in the order they opened, so comparing it
    // checks which dialogs came, their order and that no further one did.
    std::vector<wxString> DialogCaptions()
    {
        std::vector<wxString> captions;
        for (const ScriptedDialogs::Record& record : m_dialogs->Records())
            captions.push_back(record.caption);
        return captions;
    }
};

// A Yes waits for the save: when it is cancelled nothing is loaded, not even
// the load dialog opens, and the edit stays marked.
TEST_F(DocumentsTest, LoadingOverUnsavedChangesAsksAndAYesLoadsOnlyAfterTheSave)
{
    WritePreset(InPresets(kBasic), SamplePreset("basic"), SampleLayout());
    // A null savedAs stands for a cancelled save dialog where the answer is Yes; with the other
    // answers the save dialog does not open at all. The dialogs column is the complete expected
    // sequence.
    const struct {
        const char* what;
        int answer;
        const char* savedAs;
        std::vector<wxString> dialogs;
        bool loads;
    } cases[] = {
        {"yes, save cancelled", wxYES, nullptr,
         {"Please confirm", "Save Gyrot USBStick file to..."}, false},
        {"yes, saved", wxYES, "kept",
         {"Please confirm", "Save Gyrot USBStick file to...", "Load Gyrot USBStick file from"}, true},
        {"no", wxNO, nullptr, {"Please confirm", "Load Gyrot USBStick file from"}, true},
        {"cancel, or Escape", wxCANCEL, nullptr, {"Please confirm"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KDGYUSB_frame* frame = OpenModified();
        m_dialogs->AnswerMessage(c.answer);
        // The path for saving must be queued before the path for loading, as both are file dialogs
        // and the save comes first. For "yes, saved" the script reads: Yes, then "kept", then the
        // file to load.
        if (c.answer == wxYES)
            m_dialogs->AnswerFilePath(c.savedAs ? std::optional<wxString>(InPresets(c.savedAs))
                                                : std::nullopt);
        // Queued just for the cases that get as far as the load dialog, so the script holds no
        // path for a dialog that must not open.
        if (c.loads)
            m_dialogs->AnswerFilePath(InPresets(kBasic));

        Command(frame, ID_LOAD);

        EXPECT_EQ(DialogCaptions(), c.dialogs);
        const ScriptedDialogs::Record& question = m_dialogs->Records().at(0);
        EXPECT_EQ(question.text,
                  "Your current preset has been modified.\nDo you want to save the changes before loading?");
        EXPECT_EQ(question.style, wxYES_NO | wxCANCEL | wxICON_QUESTION);
        const Preset& preset = Access::PresetOf(*frame);
        // The spelling "frist" is the name a new preset really carries, and the saved bytes
        // contain it, so it has to stay as it is here.
        EXPECT_EQ(preset.GetName(), c.loads ? "basic" : "my frist GY preset");
        EXPECT_EQ(preset.IsModified(), c.loads ? 0 : 1);
        EXPECT_EQ(frame->GetTitle().Contains("*"), !c.loads);
        if (c.savedAs) {
            // The name typed was "kept", the file is "kept.gys". It must hold the edited preset
            // under its old name, which shows that the save took place before the load replaced
            // the preset.
            std::ifstream saved(InPresets("kept.gys").fn_str(), std::ios::binary);
            PresetFile file;
            ASSERT_TRUE(ReadPresetFile(saved, file));
            EXPECT_EQ(file.preset.GetName(), "my frist GY preset");
        }
        // Destroy sends no close event, so a window that still has unsaved changes goes away
        // without asking, and the next case starts with a new one.
        frame->Destroy();
    }
}

// Follows one load through all it touches: the request to the dialog, the title, the preset, the
// panels, monitoring and the recent files. The Save As at the end shows that the window also
// remembers the file's name and folder.
TEST_F(DocumentsTest, LoadingNamesTheWindowAfterTheFileAndAppliesItsLayout)
{
    WritePreset(InPresets(kBasic), SamplePreset("basic"), SampleLayout());
    KDGYUSB_frame* frame = OpenQuiet();
    m_dialogs->AnswerFilePath(InPresets(kBasic));

    Command(frame, ID_LOAD);

    ASSERT_EQ(m_dialogs->Records().size(), 1u) << "no question for an unchanged preset";
    const FileDialogRequest& load = m_dialogs->Records()[0].request;
    EXPECT_EQ(load.parent, frame);
    EXPECT_EQ(load.title, "Load Gyrot USBStick file from");
    EXPECT_EQ(load.folder, PresetFolder());
    // Before any file has been loaded the dialog offers this fixed name; after the load, the Save
    // As below offers the loaded file's name instead.
    EXPECT_EQ(load.fileName, "default.gys");
    EXPECT_EQ(load.wildcard, "RODorOruza preset Files (*.gys)|*.gys");
    EXPECT_EQ(load.style, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    EXPECT_EQ(load.windowName, "filedlg");

    // The title takes the file's name without its extension, not the preset's own name "basic".
    EXPECT_TRUE(frame->GetTitle().EndsWith(" : three axis basic")) << frame->GetTitle();
    Preset expected = SamplePreset("basic");
    EXPECT_TRUE(Access::PresetOf(*frame) == expected);
    EXPECT_EQ(Expanded(Access::ProcessPanelsOf(*frame)), SampleLayout().Section(PanelKind::Process).panels);
    EXPECT_EQ(Expanded(Access::MidiPanelsOf(*frame)), SampleLayout().Section(PanelKind::Midi).panels);
    // A new window monitors, so the 0 can come from the loaded layout alone. The window's flag,
    // the axis panel and the menu check mark have to change together.
    EXPECT_EQ(Access::MonitorOf(*frame), 0);
    EXPECT_FALSE(Access::AxisPanelsOf(*frame)[0]->IsMonitorActive());
    EXPECT_FALSE(frame->GetMenuBar()->IsChecked(ID_MONITOR));
    EXPECT_EQ(RecentInSettings(), std::vector<wxString>{InPresets(kBasic)});
    frame->Show();
    Settle();
    SaveScreenshot(frame, "preset_loaded_with_its_layout.png");

    m_dialogs->ClearRecords();
    // No path is queued, since nothing is to be saved: what counts is the request the window
    // makes.
    Command(frame, ID_SAVE_AS);
    ASSERT_EQ(m_dialogs->Records().size(), 1u);
    const FileDialogRequest& save = m_dialogs->Records()[0].request;
    EXPECT_EQ(save.title, "Save Gyrot USBStick file to...");
    EXPECT_EQ(save.fileName, "three axis basic");
    EXPECT_EQ(save.folder, PresetFolder());
    // With wxFD_OVERWRITE_PROMPT the dialog would ask about the name as typed, before ".gys" is
    // added, and the user would be asked twice for a full name.
    EXPECT_EQ(save.style, wxFD_SAVE) << "the window asks about a file there itself";
}

// Replacing a file takes a Yes: No (the default, and Escape) asks for another
// name. The question is about the file written, ".gys" added to a bare name.
TEST_F(DocumentsTest, SaveAsOverAnExistingFileAsksAndNoKeepsTheFile)
{
    WritePreset(InPresets("gig.gys"), SamplePreset("old"), SampleLayout());
    KDGYUSB_frame* frame = OpenModified();
    // The script is: type "gig", answer No to replacing gig.gys, then cancel the second dialog.
    // The cancel is what ends the asking and makes SavePresetAs return false.
    m_dialogs->AnswerFilePath(InPresets("gig"));
    m_dialogs->AnswerMessage(wxNO);
    m_dialogs->AnswerFilePath(std::nullopt);

    EXPECT_FALSE(frame->SavePresetAs());
    EXPECT_EQ(DialogCaptions(), (std::vector<wxString>{"Save Gyrot USBStick file to...", "Please confirm",
                                                       "Save Gyrot USBStick file to..."}));
    const ScriptedDialogs::Record& question = m_dialogs->Records().at(1);
    EXPECT_EQ(question.text, "A file named \"gig.gys\" already exists.\nDo you want to replace it?");
    EXPECT_EQ(question.style, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION);
    EXPECT_EQ(m_dialogs->Records().at(2).request.fileName, "gig") << "the name typed is offered again";
    PresetFile kept;
    // ReadPresetFileAt returns the fault it found, so std::nullopt means success, the reverse of
    // ReadPresetFile, whose true means success.
    ASSERT_EQ(ReadPresetFileAt(InPresets("gig.gys").ToStdString(), kept), std::nullopt);
    EXPECT_EQ(kept.preset.GetName(), "old");
    EXPECT_EQ(Access::PresetOf(*frame).IsModified(), 1);

    m_dialogs->ClearRecords();
    // With the extension typed the target is the same file, so the same question comes, and this
    // time the Yes lets the save go through.
    m_dialogs->AnswerFilePath(InPresets("gig.gys"));
    m_dialogs->AnswerMessage(wxYES);
    EXPECT_TRUE(frame->SavePresetAs());
    ASSERT_EQ(ReadPresetFileAt(InPresets("gig.gys").ToStdString(), kept), std::nullopt);
    EXPECT_EQ(kept.preset.GetName(), "my frist GY preset");
}

// The file holds the preset record, then the layout of the window: the new
// window monitors, with Process panel 0 and MIDI panels 0 and 2 expanded.
TEST_F(DocumentsTest, SaveAsAddsTheExtensionWritesTheLayoutAndNamesTheWindow)
{
    // The lengths are spelled out because the literals contain zero bytes; built from a plain
    // literal, the string would end at the first of them. When a literal changes, its length has
    // to change with it.
    const std::string header = std::string("GYPR\x01\x00\x12", 7) + "my frist GY preset";
    const std::string layout = std::string("SYST\x00\x01\x03", 7) + std::string("\x01\x03\x01\x01\x01", 5) +
                               std::string("\x01\x06\x01\x00\x00\x00\x00\x00", 8) +
                               std::string("\x01\x0A\x01\x00\x01\x00\x00\x00\x00\x00\x00\x00", 12);
    // The title shows the name as it was typed: "gig" stays bare although gig.gys is written, and
    // "live.gys" keeps its extension.
    const struct {
        const char* typed;
        const char* written;
        const char* shown;
    } cases[] = {{"gig", "gig.gys", "gig"}, {"live.gys", "live.gys", "live.gys"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        KDGYUSB_frame* frame = OpenModified();
        m_dialogs->AnswerFilePath(InPresets(c.typed));

        Command(frame, ID_SAVE_AS);

        const std::string bytes = FileBytes(InPresets(c.written));
        // The header has 25 bytes and the layout 32, so the file must be longer than 57, with the
        // modules in between. This also guards the subtraction below, which would wrap around for
        // a short or missing file and make substr throw.
        ASSERT_GT(bytes.size(), header.size() + layout.size());
        EXPECT_EQ(bytes.substr(0, header.size()), header);
        EXPECT_EQ(bytes.substr(bytes.size() - layout.size()), layout);
        EXPECT_TRUE(frame->GetTitle().EndsWith(wxString(" : ") + c.shown)) << frame->GetTitle();
        EXPECT_EQ(Access::PresetOf(*frame).IsModified(), 0);
        // In the second round gig.gys from the first is still in the settings behind live.gys, so
        // just the first entry is compared.
        EXPECT_EQ(RecentInSettings().at(0), InPresets(c.written));
        frame->Destroy();
    }
}

// Everything the editor read comes back out, the layout and the module no
// panel shows included.
TEST_F(DocumentsTest, ALoadedPresetSavesBackToTheSameBytes)
{
    WritePreset(InPresets(kBasic), SamplePreset("basic"), SampleLayout());
    KDGYUSB_frame* frame = OpenQuiet();
    // The second argument asks the window to remember the file among the recent ones; other tests
    // pass false and expect the list to stay empty.
    ASSERT_TRUE(frame->LoadPresetFile(wxFileName(InPresets(kBasic)), true));
    m_dialogs->AnswerFilePath(InPresets("copy.gys"));

    EXPECT_TRUE(frame->SavePresetAs());

    // The original was written by the test and the copy by the window, which has to gather the
    // layout from its panels again. Equal bytes therefore also prove that the layout was applied
    // correctly.
    EXPECT_EQ(FileBytes(InPresets("copy.gys")), FileBytes(InPresets(kBasic)));
}

// A damaged file takes nothing over: the edited preset, the receiver's
// modules, the title and the recent files stay as they were, and the box
// names the fault.
TEST_F(DocumentsTest, ADamagedFileLoadsNothingSendsNothingAndNamesItsFault)
{
    // The intact file is built in memory, and each damaged one differs from it in a single way, so
    // the fault reported can be traced to that change.
    std::ostringstream good;
    WritePresetFile(good, PresetFile{SamplePreset("basic"), SampleLayout()});
    const std::string bytes = good.str();
    std::string wrongCount = bytes;
    // With this byte at 7 the reader looks for seven Process records and finds the seventh, at
    // byte 185, damaged.
    wrongCount[52] = 7;
    std::string wrongLength = bytes;
    wrongLength[6] = static_cast<char>(wrongLength[6] + 1);
    // The temporary stream is destroyed at the end of the statement, so the file is closed before
    // anything reads it.
    const auto writeBytes = [](const wxString& path, const std::string& content) {
        std::ofstream(path.fn_str(), std::ios::binary) << content;
    };
    // The cut falls inside the second of the eleven MIDI records that SamplePreset asks for, and
    // the expected fault gives both numbers and the length of 212 bytes.
    writeBytes(InPresets("cut.gys"), bytes.substr(0, 212));
    writeBytes(InPresets("count.gys"), wrongCount);
    writeBytes(InPresets("length.gys"), wrongLength);
    WriteText(InPresets("notes.gys"), "a text, not a preset");
    WriteText(InPresets("empty.gys"), "");
    wxMkdir(InPresets("folder.gys"));
    // The file begins like a preset, so it cannot be refused for its first bytes, and truncate
    // then extends it to 2^31 bytes, one more than a signed 32-bit int holds. The added part is a
    // hole, which takes up no disk space where the file system supports sparse files.
    WriteText(InPresets("huge.gys"), "GYPR");
    ASSERT_EQ(truncate(InPresets("huge.gys").fn_str(), 2147483648), 0);
    const struct {
        const char* file;
        const char* fault;
    } cases[] = {
        {"cut.gys", "the file ends after 212 bytes, inside MIDI record 2 of 11"},
        {"count.gys", "Process record 7 of 7 is damaged (it begins at byte 185)"},
        {"length.gys", "is damaged"},
        {"notes.gys", "it is not a preset file"},
        {"empty.gys", "the file is empty"},
        {"folder.gys", "it is a folder, not a file"},
        {"huge.gys", "the file is 2147483648 bytes long, longer than any preset file"},
    };
    // The list starts with one entry so that "unchanged" differs from "empty". The file itself is
    // not created in this test; it is just a name in the list.
    WriteRecentFiles({InPresets(kBasic)});
    KDGYUSB_frame* frame = OpenConnected();
    // Depth 17 goes into the preset, the panel reports the change, and ModulesSent delivers it.
    // The receiver then holds the edit before the first bad file, and the later counts of 0 are
    // not disturbed by it.
    Access::PresetOf(*frame).GetProcess(2)->SetDepth(17);
    Access::ProcessPanelsOf(*frame)[2]->vNotifyModuleChanged();
    ModulesSent(frame);
    const Preset edited = Access::PresetOf(*frame);
    const wxString title = frame->GetTitle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        gysim::ClearSentReports("sim:1");
        m_dialogs->ClearRecords();
        // The No gives the edit up for the load, yet as the load fails the edit must still be
        // there afterwards.
        m_dialogs->AnswerMessage(wxNO);
        m_dialogs->AnswerFilePath(InPresets(c.file));

        Command(frame, ID_LOAD);

        ASSERT_EQ(DialogCaptions(),
                  (std::vector<wxString>{"Please confirm", "Load Gyrot USBStick file from", "Error"}));
        const ScriptedDialogs::Record& error = m_dialogs->Records().at(2);
        EXPECT_TRUE(error.text.StartsWith("Some error loading the file")) << error.text;
        EXPECT_TRUE(error.text.Contains(InPresets(c.file))) << error.text;
        EXPECT_TRUE(error.text.Contains(c.fault)) << error.text;
        EXPECT_EQ(error.style, wxOK | wxICON_EXCLAMATION);
        EXPECT_TRUE(Access::PresetOf(*frame) == edited);
        EXPECT_EQ(frame->GetTitle(), title);
        EXPECT_EQ(ModulesSent(frame), 0);
        EXPECT_EQ(RecentInSettings(), std::vector<wxString>{InPresets(kBasic)});
    }
    // Checked once after all the files: a module sent by any of them would have replaced the 17.
    EXPECT_EQ(gysim::State("sim:1")->running.process[2].depth, 17) << "the receiver keeps the edit";
}

// A missing layout is no fault: the load returns true and the preset is taken over, with an
// information box in place of an error.
TEST_F(DocumentsTest, APresetWithoutItsLayoutIsLoadedWithANoticeAndThePanelsStayAsTheyWere)
{
    WritePreset(InPresets(kBasic), SamplePreset("basic"), std::nullopt);
    KDGYUSB_frame* frame = OpenQuiet();
    // A new window has some panels expanded. Collapsing them all first gives a state that differs
    // from the initial one, so a load that reset the panels would be noticed.
    Command(frame, ID_COLLAPSE);
    const std::vector<int> collapsed(10, 0);

    EXPECT_TRUE(frame->LoadPresetFile(wxFileName(InPresets(kBasic)), false));

    ASSERT_EQ(m_dialogs->Records().size(), 1u);
    const ScriptedDialogs::Record& notice = m_dialogs->Records()[0];
    EXPECT_EQ(notice.caption, "Notice");
    EXPECT_EQ(notice.text, "No display information found in this preset");
    EXPECT_EQ(notice.style, wxOK | wxICON_INFORMATION);
    EXPECT_EQ(Access::PresetOf(*frame).GetName(), "basic");
    EXPECT_EQ(Expanded(Access::MidiPanelsOf(*frame)), collapsed);
    EXPECT_EQ(Expanded(Access::ProcessPanelsOf(*frame)), std::vector<int>(6, 0));
    EXPECT_TRUE(RecentInSettings().empty()) << "not asked to remember it";
}

// A file that never opened changes nothing but the list: not even the file
// the last session ended with is added.
TEST_F(DocumentsTest, RecentFilesKeepNineMostRecentFirstAndDropAFileThatIsGone)
{
    // Eleven files, "song 0" to "song 10". The first nine fill the list, and the last two are
    // loaded later to push it over its limit.
    std::vector<wxString> files;
    for (int i = 0; i <= 10; ++i) {
        files.push_back(InPresets(wxString::Format("song %d.gys", i)));
        WritePreset(files.back(), SamplePreset(wxString::Format("song %d", i).ToStdString()), SampleLayout());
    }
    WriteRecentFiles({files.begin(), files.begin() + 9});
    {
        wxFileConfig settings(wxEmptyString, wxEmptyString, SettingsPath(), wxEmptyString,
                              wxCONFIG_USE_LOCAL_FILE);
        settings.Write("/GENERAL/LastPresetFullPath", m_folder + "/last session.gys");
    }
    wxRemoveFile(files[8]);
    KDGYUSB_frame* frame = OpenQuiet();

    // The entries count from wxID_FILE1, so FILE9 is files[8], the one just removed. The eight
    // others have to keep their order.
    Command(frame, wxID_FILE9);
    ASSERT_EQ(m_dialogs->Records().size(), 1u);
    EXPECT_TRUE(m_dialogs->Records()[0].text.StartsWith("Some error loading the file"));
    EXPECT_EQ(Access::PresetOf(*frame).GetName(), "my frist GY preset");
    std::vector<wxString> expected(files.begin(), files.begin() + 8);
    EXPECT_EQ(RecentInSettings(), expected);
    EXPECT_EQ(RecentInMenu(frame).size(), 8u);

    // The fifth entry is files[4]. It moves to the front, and the ones that stood before it each
    // move down by one without a duplicate being left.
    Command(frame, wxID_FILE5);
    EXPECT_EQ(Access::PresetOf(*frame).GetName(), "song 4");
    expected = {files[4], files[0], files[1], files[2], files[3], files[5], files[6], files[7]};
    EXPECT_EQ(RecentInSettings(), expected);
    EXPECT_TRUE(RecentInMenu(frame).at(0).Contains("song 4.gys"));

    // Adding song 9 brings the list to nine entries; adding song 10 would make ten, so the last
    // one, song 7, drops out. That is the pop_back below.
    for (const int added : {9, 10}) {
        m_dialogs->AnswerFilePath(files[added]);
        Command(frame, ID_LOAD);
        expected.insert(expected.begin(), files[added]);
    }
    expected.pop_back();
    EXPECT_EQ(RecentInSettings(), expected) << "nine at most, the oldest makes room";
    EXPECT_EQ(RecentInMenu(frame).size(), 9u);
}

// The question after a connection offers the most recent file, as the list
// of recent files holds it (the order after it is ChooseDefaultPreset's).
TEST_F(DocumentsTest, TheConnectionQuestionOffersTheMostRecentFile)
{
    // This file lies outside the presets folder, while a second one lies inside it, so the offer
    // shows that the recent file is preferred to what the folder holds.
    const wxString recent = m_folder + "/elsewhere.gys";
    for (const wxString& path : {recent, InPresets(kBasic)})
        WritePreset(path, SamplePreset("any"), SampleLayout());
    WriteRecentFiles({recent});
    Plug("sim:1", "Stage Left");
    KDGYUSB_frame* frame = OpenQuiet();
    FinishRefresh(frame);

    ConnectAnew(frame);

    ASSERT_EQ(DialogCaptions(), std::vector<wxString>{"Download preset?"});
    // The question shows the bare file name on a line of its own, without the folder.
    EXPECT_TRUE(m_dialogs->Records()[0].text.EndsWith("\nelsewhere.gys?")) << m_dialogs->Records()[0].text;
}

// A Yes loads without touching the recent files and sends every module, or
// reports a file that cannot be loaded.
TEST_F(DocumentsTest, DownloadingAPresetLoadsAndSendsItOrReportsIt)
{
    WritePreset(InPresets(kBasic), SamplePreset("basic"), SampleLayout());
    Plug("sim:1", "Stage Left");
    KDGYUSB_frame* frame = OpenQuiet();
    FinishRefresh(frame);
    m_dialogs->AnswerMessage(wxYES);

    ConnectAnew(frame);

    EXPECT_EQ(DialogCaptions(), std::vector<wxString>{"Download preset?"});
    EXPECT_EQ(Access::PresetOf(*frame).GetName(), "basic");
    // Six Process modules and ten MIDI modules go out. The eleventh MIDI module of the sample
    // stays in the preset and is not sent.
    EXPECT_EQ(ModulesSent(frame), 6 + 10);
    // The sample has module 4 on and module 0 off; checking one of each shows that the flags
    // arrived and were not all set alike.
    EXPECT_EQ(gysim::State("sim:1")->running.midi[4].enabled, 1);
    EXPECT_EQ(gysim::State("sim:1")->running.midi[0].enabled, 0);
    EXPECT_TRUE(RecentInSettings().empty());

    // The same file is damaged in place, so the second connection offers it again. Two error boxes
    // follow: the loader reports the fault first, then the download names the file, which is why
    // record 2 is examined.
    WriteText(InPresets(kBasic), "damaged");
    m_dialogs->ClearRecords();
    m_dialogs->AnswerMessage(wxYES);
    ConnectAnew(frame);
    EXPECT_EQ(DialogCaptions(), (std::vector<wxString>{"Download preset?", "Error", "Error"}));
    const ScriptedDialogs::Record& error = m_dialogs->Records().at(2);
    EXPECT_EQ(error.text, "Error: file didn't downloaded:" + InPresets(kBasic));
    EXPECT_EQ(error.style, wxOK | wxICON_ERROR);
}

// Unsaved edits are not thrown away by the question after a connect either.
TEST_F(DocumentsTest, DownloadingOverUnsavedChangesAsksFirst)
{
    WritePreset(InPresets(kBasic), SamplePreset("basic"), SampleLayout());
    Plug("sim:1", "Stage Left");
    KDGYUSB_frame* frame = OpenModified();
    FinishRefresh(frame);
    // The first Yes accepts the download, the second asks to save the edit. No path is queued for
    // the save dialog, which counts as cancelling it, and that has to stop the download too.
    m_dialogs->AnswerMessage(wxYES);
    m_dialogs->AnswerMessage(wxYES);

    ConnectAnew(frame);

    EXPECT_EQ(DialogCaptions(), (std::vector<wxString>{"Download preset?", "Please confirm",
                                                       "Save Gyrot USBStick file to..."}));
    EXPECT_EQ(Access::PresetOf(*frame).GetName(), "my frist GY preset") << "the save was cancelled";
    EXPECT_EQ(Access::PresetOf(*frame).IsModified(), 1);
}

// The file keeps the enabled flags the user set: MIDI modules 0, 2 and 5.
TEST_F(DocumentsTest, SaveAsEndsASoloOrAMuteFirst)
{
    const std::vector<int> userFlags = {1, 0, 1, 0, 0, 1, 0, 0, 0, 0};
    for (const bool solo : {true, false}) {
        SCOPED_TRACE(solo ? "solo" : "mute");
        KDGYUSB_frame* frame = OpenModified();
        // A reference into the window, so that the checks below see what Save As did to its
        // preset. It must not be used after Destroy.
        Preset& preset = Access::PresetOf(*frame);
        // The flags are set before solo or mute begins, so they are the ones that have to come
        // back when it ends.
        for (std::size_t i = 0; i < userFlags.size(); ++i)
            preset.GetMidi(i)->SetEnabled(userFlags[i]);
        if (solo) {
            wxCommandEvent soloOn(EVT_MIDI_SOLO_ON);
            // Module 3 is one the user has switched off, so both its enabled flag and its solo
            // flag have to be undone before the file is written.
            soloOn.SetInt(3);
            frame->ProcessWindowEvent(soloOn);
            EXPECT_TRUE(frame->GetTitle().Contains(" [SOLO] "));
        } else {
            // ToggleTool changes the button without sending an event, so the command has to
            // follow, as it does after a real click.
            frame->GetToolBar()->ToggleTool(ID_MUTE, true);
            Command(frame, ID_MUTE);
            ASSERT_EQ(Access::MutedOf(*frame), 1);
        }
        m_dialogs->AnswerFilePath(InPresets("solo"));

        Command(frame, ID_SAVE_AS);

        std::ifstream saved(InPresets("solo.gys").fn_str(), std::ios::binary);
        PresetFile file;
        ASSERT_TRUE(ReadPresetFile(saved, file));
        EXPECT_EQ(MidiEnabledFlags(file.preset), userFlags);
        EXPECT_EQ(file.preset.GetMidi(3)->GetSolo(), 0);
        // The window's own preset must return to the user's flags too, not just the copy in the
        // file.
        EXPECT_EQ(MidiEnabledFlags(preset), userFlags);
        EXPECT_EQ(Access::SoloIndexOf(*frame), -1);
        EXPECT_EQ(Access::MutedOf(*frame), 0);
        EXPECT_FALSE(frame->GetToolBar()->GetToolState(ID_MUTE));
        EXPECT_FALSE(frame->GetTitle().Contains("[SOLO]")) << frame->GetTitle();
        frame->Destroy();
    }
}

// The loaded preset's own flags survive the next clicks on Mute; the flags
// the running mute saved belonged to the preset that was replaced.
TEST_F(DocumentsTest, LoadingWhileMutedEndsTheMuteWithoutTouchingTheLoadedFlags)
{
    WritePreset(InPresets(kBasic), SamplePreset("basic"), SampleLayout());
    KDGYUSB_frame* frame = OpenQuiet();
    // Flips the button and then sends the command, in the order a real click has. The handler's
    // work is done when the lambda returns.
    const auto clickMute = [frame] {
        wxToolBar* tools = frame->GetToolBar();
        tools->ToggleTool(ID_MUTE, !tools->GetToolState(ID_MUTE));
        Command(frame, ID_MUTE);
    };
    clickMute();
    ASSERT_EQ(Access::MutedOf(*frame), 1);

    ASSERT_TRUE(frame->LoadPresetFile(wxFileName(InPresets(kBasic)), false));
    EXPECT_EQ(Access::MutedOf(*frame), 0);
    EXPECT_FALSE(frame->GetToolBar()->GetToolState(ID_MUTE));
    // One click mutes and the next ends the mute, which brings back the flags saved at its start.
    // Had the flags of the first mute survived the load, the replaced preset's flags would appear
    // here instead of modules 1 and 4.
    clickMute();
    clickMute();

    EXPECT_EQ(MidiEnabledFlags(Access::PresetOf(*frame)), MidiEnabledFlags(SamplePreset("basic")));
}

// Save As onto a link writes the file the link points to; the link stays
// and is what the recent files and the title name.
TEST_F(DocumentsTest, SaveAsOverALinkWritesTheFileItPointsTo)
{
    WritePreset(InPresets("real.gys"), SamplePreset("old"), SampleLayout());
    // The link's target is relative, so it is looked up in the folder that holds the link, the
    // presets folder.
    ASSERT_EQ(symlink("real.gys", InPresets("link.gys").fn_str()), 0);
    KDGYUSB_frame* frame = OpenModified();
    m_dialogs->AnswerFilePath(InPresets("link.gys"));
    m_dialogs->AnswerMessage(wxYES);

    EXPECT_TRUE(frame->SavePresetAs());

    struct stat status {};
    // lstat looks at the link itself; stat would follow it and could not tell whether the link had
    // been replaced by a regular file.
    ASSERT_EQ(lstat(InPresets("link.gys").fn_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    PresetFile saved;
    ASSERT_EQ(ReadPresetFileAt(InPresets("real.gys").ToStdString(), saved), std::nullopt);
    EXPECT_EQ(saved.preset.GetName(), "my frist GY preset");
    EXPECT_EQ(Access::PresetOf(*frame).IsModified(), 0);
    EXPECT_EQ(RecentInSettings(), std::vector<wxString>{InPresets("link.gys")});
}

// A failed save says so, leaves the file that was there and keeps the edit
// marked, the names and the recent files as they were. The full disk and the
// folder in the file's place fail for root too; the read-only folder only for
// other users.
TEST_F(DocumentsTest, AFailedSaveIsReportedAndLosesNothing)
{
    const struct {
        const char* what;
        const char* target;
        const char* reason;
    } cases[] = {
        {"full disk", "gig.gys", "File too large"},
        {"folder in the way", "taken.gys", "Is a directory"},
        {"new file in a read-only folder", "new.gys", "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string what = c.what;
        // Root may write to a folder whatever its mode, so the save would succeed and the case
        // could not show the failure.
        if (what == "new file in a read-only folder" && geteuid() == 0)
            continue;
        // Each round writes its own gig.gys and settings again, so it does not depend on what the
        // round before it left.
        WritePreset(InPresets("gig.gys"), SamplePreset("old"), SampleLayout());
        if (!wxDirExists(InPresets("taken.gys")))
            wxMkdir(InPresets("taken.gys"));
        WriteText(InPresets("taken.gys/inside"), "x");
        const std::string oldBytes = FileBytes(InPresets("gig.gys"));
        WriteRecentFiles({InPresets(kBasic)});
        KDGYUSB_frame* frame = OpenModified();
        const wxString title = frame->GetTitle();
        m_dialogs->AnswerFilePath(InPresets(c.target));
        // Looked up before the save. wxFileExists is false for a folder, so "taken.gys" brings no
        // question about replacing and the error follows the dialog directly. Of the three
        // targets, gig.gys alone is an existing file.
        const bool replaces = wxFileExists(InPresets(c.target));
        if (replaces)
            m_dialogs->AnswerMessage(wxYES);

        bool saved = true;
        if (what == "full disk") {
            // The limit of 100 bytes lives in this block alone, so it covers the save and not the
            // checks or the files of the next round.
            const FileSizeLimit full(100);
            saved = frame->SavePresetAs();
        } else if (what == "new file in a read-only folder") {
            // Mode 0500 lets the owner list and enter the folder but not create a file in it. The
            // mode is set back right after the save, since the following steps and the cleanup
            // need to write there.
            chmod(PresetFolder().fn_str(), 0500);
            saved = frame->SavePresetAs();
            chmod(PresetFolder().fn_str(), 0700);
        } else {
            saved = frame->SavePresetAs();
        }

        EXPECT_FALSE(saved);
        std::vector<wxString> captions{"Save Gyrot USBStick file to...", "Error"};
        if (replaces)
            captions.insert(captions.begin() + 1, "Please confirm");
        ASSERT_EQ(DialogCaptions(), captions);
        const ScriptedDialogs::Record& error = m_dialogs->Records().back();
        EXPECT_TRUE(error.text.Contains(InPresets(c.target))) << error.text;
        EXPECT_TRUE(error.text.Contains(c.reason)) << error.text;
        EXPECT_EQ(error.style, wxOK | wxICON_ERROR);
        EXPECT_EQ(FileBytes(InPresets("gig.gys")), oldBytes);
        wxArrayString left;
        // Hidden files are included so that a leftover with a leading dot would show up. Without
        // wxDIR_DIRS the search does not go into subfolders, so "inside" in taken.gys is not
        // listed and gig.gys must be the single result.
        wxDir::GetAllFiles(PresetFolder(), &left, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
        EXPECT_EQ(left, wxArrayString(1, InPresets("gig.gys"))) << "no temporary file stays behind";
        EXPECT_EQ(Access::PresetOf(*frame).IsModified(), 1);
        EXPECT_EQ(frame->GetTitle(), title);
        EXPECT_EQ(RecentInSettings(), std::vector<wxString>{InPresets(kBasic)});
        frame->Destroy();
    }
}

} // namespace
