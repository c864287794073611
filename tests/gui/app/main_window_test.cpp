// The main window built for real under Xvfb, in a fresh working directory for
// each test, with the scripted dialogs standing in for every message box.
#include "main_window_fixture.h"
#include "about_box.h"
#include "file_replace.h"
#include "gtk_message_boxes.h"
#include "screenshot.h"
#include "sync_order_probe.h"
#include "user_dialogs.h"

#include <wx/evtloop.h>
#include <wx/sstream.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

// Opens real main windows and checks what they leave behind: the settings file, library folders,
// recorded message boxes, menus, toolbar, title and receiver link. A test first prepares the
// working folder or the simulated receivers, then opens the window, sends menu events to it and
// compares. Several tests open a second window in the same folder, since the settings file is what
// one start hands to the next. The recorded boxes add up until they are cleared, so a test clears
// them before the step it wants to judge. Receiver tests deliver the timer events themselves, so
// labels and connections change at known points.
const char* const kStringKeys[] = {
    "/GENERAL/LibraryPath",       "/GENERAL/PresetPath",         "/GENERAL/UpdatesPath",
    "/GENERAL/DefaultPresetName", "/GENERAL/DefaultPresetLoad",  "/GENERAL/WebUpdateURL",
    "/GENERAL/UpdateVersionFile", "/GENERAL/LastPresetFileName", "/GENERAL/LastPresetFullPath",
};

// True when the picture shows the resources file `name` scaled to its size,
// colour and transparency, within rounding.
::testing::AssertionResult ShowsResourcePicture(const wxBitmap& picture, const wxString& name)
{
    wxImage expected(kResources + name, wxBITMAP_TYPE_PNG);
    if (!expected.IsOk())
        return ::testing::AssertionFailure() << name << " does not load";
    const wxImage shown = picture.ConvertToImage();
    // The file is scaled to the size shown, so one check serves toolbar pictures and the larger
    // icon alike.
    expected.Rescale(shown.GetWidth(), shown.GetHeight(), wxIMAGE_QUALITY_NORMAL);
    // Reading alpha from an image without an alpha channel is a toolkit error, so this has to come
    // before the pixel loop.
    if (!shown.HasAlpha() || !expected.HasAlpha())
        return ::testing::AssertionFailure() << "no transparency in the picture or in " << name;
    for (int y = 0; y < shown.GetHeight(); ++y)
        for (int x = 0; x < shown.GetWidth(); ++x) {
            // Alpha may be off by 2 everywhere, but colour counts only where the expected alpha is
            // above 128, because rescaling can shift the colour of pixels that hardly show. With
            // an expected alpha of 100, a shown alpha of 102 passes whatever the red is; with 200,
            // a red of 10 against 13 fails.
            const int alpha = expected.GetAlpha(x, y);
            const bool differs = std::abs(shown.GetAlpha(x, y) - alpha) > 2 ||
                                 (alpha > 128 && (std::abs(shown.GetRed(x, y) - expected.GetRed(x, y)) > 2 ||
                                                  std::abs(shown.GetGreen(x, y) - expected.GetGreen(x, y)) > 2 ||
                                                  std::abs(shown.GetBlue(x, y) - expected.GetBlue(x, y)) > 2));
            if (differs)
                return ::testing::AssertionFailure() << "differs from " << name << " at " << x << "," << y;
        }
    return ::testing::AssertionSuccess();
}


TEST_F(MainWindowTest, FirstStartWritesTheDefaultsAndCreatesTheLibraryFolders)
{
    Open();

    // Only the local file is read, so no system-wide settings can supply a value the window failed
    // to write.
    wxFileConfig settings(wxEmptyString, wxEmptyString, SettingsPath(), wxEmptyString,
                          wxCONFIG_USE_LOCAL_FILE);
    // Only the library path is absolute; the preset and update paths are names below it, as the
    // folder checks further down show.
    const std::pair<const char*, wxString> expected[] = {
        {"/GENERAL/LibraryPath", m_folder + "/kdlibrary"},
        {"/GENERAL/PresetPath", "presets"},
        {"/GENERAL/UpdatesPath", "gyupdates"},
        {"/GENERAL/DefaultPresetName", "default.gys"},
        {"/GENERAL/DefaultPresetLoad", "three axis basic.gys"},
        {"/GENERAL/UpdateVersionFile", "gylatest_version.txt"},
        {"/GENERAL/LastPresetFileName", ""},
        {"/GENERAL/LastPresetFullPath", ""},
    };
    for (const auto& [key, value] : expected) {
        // An empty value and an absent key must be told apart: HasEntry finds the absent one, and
        // the fallback text equals none of the expected values.
        EXPECT_TRUE(settings.HasEntry(key)) << key;
        EXPECT_EQ(settings.Read(key, "<missing>"), value) << key;
    }
    // Only the scheme and the closing slash are checked, so the address itself can change without
    // touching this test.
    const wxString updateUrl = settings.Read("/GENERAL/WebUpdateURL", "");
    EXPECT_TRUE(updateUrl.StartsWith("https://")) << updateUrl;
    EXPECT_TRUE(updateUrl.EndsWith("/")) << updateUrl;
    EXPECT_EQ(settings.ReadLong("/GENERAL/AutoFirmwareCheck", -1), 1);
    EXPECT_FALSE(settings.HasEntry("/GENERAL/Developer"));
    // Nine text settings and the firmware check make ten, so a key added to the defaults fails
    // here until it is listed.
    EXPECT_EQ(settings.GetNumberOfEntries(true), 10u);

    const wxString library = m_folder + "/kdlibrary";
    for (const wxString& folder : {library, library + "/presets", library + "/gyupdates"})
        EXPECT_TRUE(wxDirExists(folder)) << folder;

    // One box names all three folders, the library before the two folders inside it.
    ASSERT_EQ(m_dialogs->Records().size(), 1u);
    const ScriptedDialogs::Record& box = m_dialogs->Records()[0];
    EXPECT_EQ(box.caption, "Information");
    EXPECT_EQ(box.text, "One or more library folders were missing.\n"
                        "They have been created in your behalf\n" +
                            library + "\n" + library + "/presets\n" + library + "/gyupdates\n");
    EXPECT_EQ(box.style, wxOK | wxICON_INFORMATION);
    EXPECT_EQ(box.parent, nullptr);
}

TEST_F(MainWindowTest, SecondStartShowsNothingAndKeepsTheSettings)
{
    Open();
    const wxString firstSettings = ReadText(SettingsPath());
    // The first start reported the folders it made; that box must go, or the second start would
    // seem to have shown it.
    m_dialogs->ClearRecords();

    // The first window is still open here, since the fixture destroys its frames only at the end
    // of the test.
    Open();

    EXPECT_TRUE(m_dialogs->Records().empty());
    EXPECT_EQ(ReadText(SettingsPath()), firstSettings);
}

TEST_F(MainWindowTest, AMissingKeyIsWrittenBackWithItsDefaultBesideTheOthers)
{
    // Three of the nine text keys are given and six are missing. The firmware check is set to 0
    // because its default is 1, so a kept value can be told from a default.
    WriteText(SettingsPath(), "[GENERAL]\nLibraryPath=" + m_folder + "/mylib\n"
                              "PresetPath=mine\nLastPresetFileName=gig\nAutoFirmwareCheck=0\n");
    Open();

    wxFileConfig settings(wxEmptyString, wxEmptyString, SettingsPath(), wxEmptyString,
                          wxCONFIG_USE_LOCAL_FILE);
    // First only the presence of each key is checked; the values follow for the given keys and for
    // one filled-in default.
    for (const char* key : kStringKeys)
        EXPECT_TRUE(settings.HasEntry(key)) << key;
    EXPECT_EQ(settings.Read("/GENERAL/LibraryPath", ""), m_folder + "/mylib");
    EXPECT_EQ(settings.Read("/GENERAL/PresetPath", ""), "mine");
    EXPECT_EQ(settings.Read("/GENERAL/UpdatesPath", ""), "gyupdates");
    EXPECT_EQ(settings.Read("/GENERAL/LastPresetFileName", ""), "gig");
    EXPECT_EQ(settings.ReadLong("/GENERAL/AutoFirmwareCheck", -1), 0);
    EXPECT_FALSE(settings.HasEntry("/GENERAL/Developer"));
    // The folders are made from the values in the file, so the user's own names apply and not the
    // defaults.
    EXPECT_TRUE(wxDirExists(m_folder + "/mylib/mine"));
}

// Start-up names the file it could not write in its one box; a later toggle
// goes on quietly with the value in memory.
TEST_F(MainWindowTest, ASettingsFileThatCannotBeWrittenIsReportedOnceAtStartUp)
{
    // A folder under the file's name makes writing fail even for root, whom permission bits would
    // not stop.
    ASSERT_TRUE(wxMkdir(SettingsPath()));
    LoggedProblems problems;

    KDGYUSB_frame* frame = Open();
    wxMenuBar* menuBar = frame->GetMenuBar();
    ASSERT_NE(menuBar, nullptr);
    // Checking the item from code sends no menu event, so the event is sent by hand. Its number
    // stays 0, which agrees with the item being off.
    menuBar->Check(ID_AUTO_FIRMWARE_CHECK, false);
    wxCommandEvent toggle(wxEVT_MENU, ID_AUTO_FIRMWARE_CHECK);
    frame->ProcessWindowEvent(toggle);

    EXPECT_EQ(problems.Count(), 0);
    EXPECT_FALSE(IsClosed(frame));
    // Two saves fail, one at start-up and one after the toggle, yet only the first may give a box.
    ASSERT_EQ(m_dialogs->Records().size(), 1u);
    const ScriptedDialogs::Record& box = m_dialogs->Records()[0];
    EXPECT_EQ(box.caption, "Warning");
    EXPECT_EQ(box.style, wxOK | wxICON_WARNING);
    EXPECT_TRUE(box.text.EndsWith("The settings could not be saved in gyusb.ini\n")) << box.text;
}

// The folders of a user without a settings file in the working directory: a
// fresh home with its base directories still to be made.
TEST_F(MainWindowTest, FirstStartOutsideAPortableFolderFillsOnlyTheBaseDirectories)
{
    const wxString home = m_folder + "/home";
    ASSERT_TRUE(wxMkdir(home));
    const UserFolders folders = ChooseUserFolders(m_folder, {home, "", "", ""});
    auto* frame = new KDGYUSB_frame(nullptr, wxID_ANY, "Kordane Gyrot USB", kResources, folders);
    // Open has no parameter for the folders, so the frame is built here and must be added by hand,
    // or TearDown would not destroy it.
    m_frames.push_back(frame);

    const wxString settings = home + "/.config/gyusb-editor/gyusb.ini";
    EXPECT_TRUE(wxFileExists(settings));
    const wxString library = home + "/.local/share/gyusb-editor/kdlibrary";
    // The settings file must name the library under the home folder by its full path, as it does
    // for a portable folder.
    EXPECT_EQ(wxFileConfig(wxEmptyString, wxEmptyString, settings, wxEmptyString,
                           wxCONFIG_USE_LOCAL_FILE)
                  .Read("/GENERAL/LibraryPath", ""),
              library);
    // Without the flag for folders the search does not go down into them, so the settings file
    // below the home folder is not counted.
    wxArrayString inWorkingFolder;
    wxDir::GetAllFiles(m_folder, &inWorkingFolder, "", wxDIR_FILES);
    // The message is built only when the check fails, and then the list has a first element to
    // show.
    EXPECT_TRUE(inWorkingFolder.empty()) << inWorkingFolder[0];
    EXPECT_FALSE(wxDirExists(m_folder + "/kdlibrary"));

    ASSERT_EQ(m_dialogs->Records().size(), 1u);
    EXPECT_EQ(m_dialogs->Records()[0].text, "One or more library folders were missing.\n"
                                            "They have been created in your behalf\n" +
                                                library + "\n" + library + "/presets\n" + library +
                                                "/gyupdates\n");
    EXPECT_EQ(m_dialogs->Records()[0].caption, "Information");
}

// A home folder that may not be written: nothing is claimed to be made.
TEST_F(MainWindowTest, FoldersThatCannotBeMadeAreNamedAsSuch)
{
    const wxString home = m_folder + "/home";
    // The home is a plain file, so creating anything below it fails with "Not a directory",
    // whatever rights the user running the test has.
    WriteText(home, "not a folder");
    auto* frame = new KDGYUSB_frame(nullptr, wxID_ANY, "Kordane Gyrot USB", kResources,
                                    ChooseUserFolders(m_folder, {home, "", "", ""}));
    m_frames.push_back(frame);

    ASSERT_EQ(m_dialogs->Records().size(), 1u);
    const ScriptedDialogs::Record& box = m_dialogs->Records()[0];
    const wxString library = home + "/.local/share/gyusb-editor/kdlibrary";
    // The whole text is compared: each folder with its own reason, then the settings file, all in
    // one box. No line may claim that a folder was created.
    EXPECT_EQ(box.text, "One or more library folders were missing.\n"
                        "These could not be created:\n" +
                            library + ": Not a directory\n" + library + "/presets: Not a directory\n" +
                            library + "/gyupdates: Not a directory\n"
                            "The settings could not be saved in " +
                            home + "/.config/gyusb-editor/gyusb.ini\n");
    EXPECT_EQ(box.caption, "Warning");
    EXPECT_FALSE(IsClosed(frame));
}

// A rewrite would store the expanded $HOME and give the file a new time.
TEST_F(MainWindowTest, DeveloperSettingAddsASixthMenuAndIsNeverRewritten)
{
    Open();
    // Appending the line puts the key in the right group only because the written file ends with
    // the GENERAL group and a line break.
    wxString settings = ReadText(SettingsPath()) + "Developer=1\n";
    // Replace returns the number of replacements. Anything but 1 would mean that the default line
    // changed and the variable never got into the file.
    ASSERT_EQ(settings.Replace("DefaultPresetLoad=three axis basic.gys",
                               "DefaultPresetLoad=$HOME/three axis basic.gys"),
              1u);
    WriteText(SettingsPath(), settings);
    // The file is dated back to 2020, so even a rewrite with the same content in the same second
    // would show in its time.
    const wxDateTime written(1, wxDateTime::Jan, 2020);
    ASSERT_TRUE(wxFileName(SettingsPath()).SetTimes(nullptr, &written, nullptr));

    KDGYUSB_frame* frame = Open();

    wxMenuBar* menuBar = frame->GetMenuBar();
    // Six standard menus come first, so the developer menu is the seventh and has index 6.
    ASSERT_EQ(menuBar->GetMenuCount(), 7u);
    EXPECT_EQ(menuBar->GetMenuLabel(6), "&Developer");
    EXPECT_EQ(ReadText(SettingsPath()), settings);
    EXPECT_EQ(wxFileName(SettingsPath()).GetModificationTime(), written);

    struct Item {
        int id;
        const char* label;
        const char* help;
        wxItemKind kind;
    };
    // The ids are written as numbers, so a renumbered constant shows up here, as does a changed
    // order.
    const Item items[] = {
        {460, "&Buffers", "See usb buffers", wxITEM_CHECK},
        {476, "&Dump Performance", "Dump Performance to File", wxITEM_NORMAL},
        {467, "&send all", "Send all modules", wxITEM_NORMAL},
        {468, "&Checksum", "Firmware Checksum", wxITEM_NORMAL},
        {464, "&Advanced", "Show Advanced Functions", wxITEM_CHECK},
    };
    wxMenu* developer = menuBar->GetMenu(6);
    // The count must be right before the loop asks for items by position, because the items it
    // gets are used unchecked.
    ASSERT_EQ(developer->GetMenuItemCount(), std::size(items));
    for (size_t i = 0; i < std::size(items); ++i) {
        const wxMenuItem* item = developer->FindItemByPosition(i);
        EXPECT_EQ(item->GetId(), items[i].id);
        EXPECT_EQ(item->GetItemLabel(), items[i].label);
        EXPECT_EQ(item->GetHelp(), items[i].help);
        EXPECT_EQ(item->GetKind(), items[i].kind);
    }
}

TEST_F(MainWindowTest, AutoFirmwareCheckItemStartsFromTheSettingAndSavesItsToggle)
{
    for (const int setting : {0, 1}) {
        SCOPED_TRACE(setting);
        // This start makes sure that a complete settings file exists before one value in it is
        // changed.
        Open();
        // The temporary object writes its change when it is destroyed at the end of this
        // statement, so the next window already reads the new value.
        wxFileConfig(wxEmptyString, wxEmptyString, SettingsPath(), wxEmptyString,
                     wxCONFIG_USE_LOCAL_FILE)
            .Write("/GENERAL/AutoFirmwareCheck", setting);
        KDGYUSB_frame* frame = Open();
        wxMenuBar* menuBar = frame->GetMenuBar();
        EXPECT_EQ(menuBar->IsChecked(ID_AUTO_FIRMWARE_CHECK), setting == 1);

        // The item is flipped to the opposite of the setting: 0 must be saved as 1 in the first
        // round, and 1 as 0 in the second.
        menuBar->Check(ID_AUTO_FIRMWARE_CHECK, setting == 0);
        wxCommandEvent toggle(wxEVT_MENU, ID_AUTO_FIRMWARE_CHECK);
        toggle.SetInt(setting == 0);
        frame->ProcessWindowEvent(toggle);

        wxFileConfig saved(wxEmptyString, wxEmptyString, SettingsPath(), wxEmptyString,
                           wxCONFIG_USE_LOCAL_FILE);
        EXPECT_EQ(saved.ReadLong("/GENERAL/AutoFirmwareCheck", -1), setting == 0 ? 1 : 0);
        EXPECT_FALSE(saved.HasEntry("/GENERAL/Developer"));
    }
}

TEST_F(MainWindowTest, AMissingRequiredPictureEndsStartUpAndAnOtherDoesNot)
{
    const struct {
        const char* missing;
        bool required;
    } cases[] = {{"kd_icon.png", true}, {"blue2.png", true}, {"button_mute.png", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        const wxString resources = ResourcesWithout(c.missing);
        m_dialogs->ClearRecords();

        KDGYUSB_frame* frame = Open(resources);

        // A start that ends early leaves a window queued for destruction and without a menu bar,
        // so both signs must agree with the case.
        EXPECT_EQ(IsClosed(frame), c.required);
        EXPECT_EQ(frame->GetMenuBar() == nullptr, c.required);
        const auto& records = m_dialogs->Records();
        // Only error boxes are counted, since a start may also report the library folders it has
        // just created.
        const auto errors = std::count_if(records.begin(), records.end(),
                                          [](const auto& r) { return r.caption == "Error"; });
        ASSERT_EQ(errors, c.required ? 1 : 0);
        if (c.required) {
            // The error must be the last box, as nothing more may be asked once start-up has
            // ended.
            EXPECT_EQ(records.back().text, "Missing resource file: " + resources + c.missing);
            EXPECT_EQ(records.back().style, wxOK | wxICON_ERROR);
            EXPECT_EQ(records.back().parent, nullptr);
        }
        // The folder is used again under the same name. Left in place, it would still hold the
        // blue2.png copied in the first round when the second round needs it missing.
        wxFileName::Rmdir(resources, wxPATH_RMDIR_RECURSIVE);
    }
}

TEST_F(MainWindowTest, AMissingResourcesFolderEndsStartUp)
{
    const wxString resources = m_folder + "/no such folder/";
    KDGYUSB_frame* frame = Open(resources);

    EXPECT_TRUE(IsClosed(frame));
    // A single box also shows that no message about created library folders came with the error.
    ASSERT_EQ(m_dialogs->Records().size(), 1u);
    EXPECT_EQ(m_dialogs->Records()[0].text,
              "Missing resources folder.\nExpected to be found at: " + resources);
    EXPECT_EQ(m_dialogs->Records()[0].caption, "Error");
    EXPECT_FALSE(wxFileExists(m_folder + "/kdlibrary"));
}

// One expected menu entry. The position within the menu is not stored but counted while the table
// is walked, so the rows of a menu must stand in their order from top to bottom.
struct MenuItemCase {
    size_t menu;
    int id;  // 0 for a separator
    const char* label;
    const char* help;
    wxItemKind kind;
};

TEST_F(MainWindowTest, MenusHaveTheirLabelsIdsHelpTextsAndKinds)
{
    const MenuItemCase items[] = {
        {0, 452, "&Save As..", "Save Preset to file", wxITEM_NORMAL},
        {0, 0, "", "", wxITEM_SEPARATOR},
        {0, 451, "&Load..", "Load Preset from file", wxITEM_NORMAL},
        {0, 450, "Recent files", "quick access to recent files", wxITEM_NORMAL},
        {0, 0, "", "", wxITEM_SEPARATOR},
        {0, wxID_EXIT, "E&xit\tAlt-X", "Quit Gyrot USB Manager", wxITEM_NORMAL},
        {1, wxID_UNDO, "&Undo\tCtrl+Z", "Undo the last change of the preset", wxITEM_NORMAL},
        {1, wxID_REDO, "&Redo\tCtrl+Shift+Z", "Redo the change undone last", wxITEM_NORMAL},
        {2, 465, "&AutoConnect", "AutoConnect", wxITEM_CHECK},
        {2, 466, "----", "Connect to Gyrot", wxITEM_NORMAL},
        {2, 0, "", "", wxITEM_SEPARATOR},
        {2, 479, "Read Preset from Receiver", "Compare the preset on the receiver with the editor's", wxITEM_NORMAL},
        {2, 471, "Rename Receiver", "Rename Gyrot USB", wxITEM_NORMAL},
        {2, 472, "Identify Receiver", "Makes current Receiver to blink", wxITEM_NORMAL},
        {2, 473, "Reset All", "Resets USB devices and connections", wxITEM_NORMAL},
        {3, 461, "&Collapse Modules", "Collapse all modules", wxITEM_NORMAL},
        {3, 463, "&Expand Enabled", "Expand Enabled modules", wxITEM_NORMAL},
        {3, 456, "&Monitor", "Toggle Monitors", wxITEM_CHECK},
        {4, 474, "&Firmware Update..", "Firmware Update", wxITEM_NORMAL},
        {4, 475, "&Auto Firmware Check", "Check firmware version automatically", wxITEM_CHECK},
        {4, 0, "", "", wxITEM_SEPARATOR},
        {4, 478, "Erase Preset Memory", "Erase all presets from memory", wxITEM_NORMAL},
        {5, wxID_ABOUT, "&About", "About this software", wxITEM_NORMAL},
        {5, 481, "&Online Help", "Open online help in browser", wxITEM_NORMAL},
        {5, 482, "Check Software &Update (current: 1.2.3)", "Open online software update site",
         wxITEM_NORMAL},
    };
    const char* const titles[] = {"&File", "&Edit", "&USB", "&View", "&Options", "&Help"};

    KDGYUSB_frame* frame = Open();
    wxMenuBar* menuBar = frame->GetMenuBar();
    ASSERT_EQ(menuBar->GetMenuCount(), std::size(titles));
    // This serves twice: during the walk it gives the next position in each menu, and at the end
    // it holds the number of rows seen for it. The File menu's six rows get positions 0 to 5 and
    // leave 6.
    std::vector<size_t> itemCounts(std::size(titles), 0);
    for (size_t m = 0; m < std::size(titles); ++m)
        EXPECT_EQ(menuBar->GetMenuLabel(m), titles[m]);
    for (const MenuItemCase& expected : items) {
        const size_t position = itemCounts[expected.menu]++;
        const wxMenuItem* item = menuBar->GetMenu(expected.menu)->FindItemByPosition(position);
        SCOPED_TRACE(wxString::Format("menu %zu item %zu", expected.menu, position).ToStdString());
        EXPECT_EQ(item->GetKind(), expected.kind);
        // A separator has no label, help or command worth comparing; its kind and its place are
        // what count.
        if (expected.kind == wxITEM_SEPARATOR)
            continue;
        EXPECT_EQ(item->GetId(), expected.id);
        EXPECT_EQ(item->GetItemLabel(), expected.label);
        EXPECT_EQ(item->GetHelp(), expected.help);
        // The list of recent files is the one entry that opens a menu of its own.
        EXPECT_EQ(item->IsSubMenu(), expected.id == 450);
    }
    // The walk finds wrong or missing rows but not additional ones at the end of a menu; the
    // counts catch those.
    for (size_t m = 0; m < std::size(titles); ++m)
        EXPECT_EQ(menuBar->GetMenu(m)->GetMenuItemCount(), itemCounts[m]) << titles[m];

    // These are the marks right after a first start; the firmware check follows its default
    // setting of 1.
    EXPECT_TRUE(menuBar->IsChecked(ID_AUTOCONNECT));
    EXPECT_FALSE(menuBar->IsChecked(ID_MONITOR));
    EXPECT_TRUE(menuBar->IsChecked(ID_AUTO_FIRMWARE_CHECK));
}

TEST_F(MainWindowTest, ToolbarHasItsEightToolsWithPicturesAndHelp)
{
    // The ids 456, 461, 463 and 467 also belong to menu items, so a tool and its menu item send
    // the same command.
    const struct {
        int id;
        const char* label;
        wxItemKind kind;
        const char* help;
        const char* picture;
    } tools[] = {
        {467, "Reload", wxITEM_NORMAL, "Reload GYUsb Stick", "button_reload.png"},
        {456, "Monitor", wxITEM_NORMAL, "Monitor All Values", "button_bar_monitor_on.png"},
        {461, "Collapse", wxITEM_NORMAL, "Collapse All Modules", "button_compress.png"},
        {463, "Expand", wxITEM_NORMAL, "Expand Enabled Modules", "button_expand.png"},
        {458, "Un-Solo", wxITEM_NORMAL, "Un-Solo all Modules", "button_unsolo.png"},
        {459, "Mute", wxITEM_CHECK, "Mute Modules", "button_mute.png"},
        {470, "Radio Reset", wxITEM_NORMAL, "Reset Radio Connection", "button_radio.png"},
        {469, "Burn", wxITEM_NORMAL, "Burn Preset to GYUSB stick", "button_burn.png"},
    };
    KDGYUSB_frame* frame = Open();
    wxToolBar* toolBar = frame->GetToolBar();
    ASSERT_NE(toolBar, nullptr);
    // The count includes separators and controls: eight tools, six separators and the receiver box
    // make 15.
    ASSERT_EQ(toolBar->GetToolsCount(), std::size(tools) + 7) << "six separators and the receiver box follow";
    EXPECT_EQ(toolBar->GetToolBitmapSize(), wxSize(32, 32));
    // The eight tools stand next to each other at positions 0 to 7, so no separator has to be
    // skipped.
    for (size_t i = 0; i < std::size(tools); ++i) {
        const wxToolBarToolBase* tool = toolBar->GetToolByPos(i);
        SCOPED_TRACE(tools[i].label);
        EXPECT_EQ(tool->GetId(), tools[i].id);
        EXPECT_EQ(tool->GetLabel(), tools[i].label);
        EXPECT_EQ(tool->GetKind(), tools[i].kind);
        EXPECT_EQ(tool->GetShortHelp(), tools[i].help);
        EXPECT_EQ(tool->GetLongHelp(), "");
        EXPECT_EQ(tool->GetNormalBitmap().GetSize(), wxSize(32, 32));
        // The size alone would not reveal two swapped pictures, so the pixels are compared with
        // the named file as well.
        EXPECT_TRUE(ShowsResourcePicture(tool->GetNormalBitmap(), tools[i].picture));
    }
}

TEST_F(MainWindowTest, AboutBoxShowsTheProgramIconAtItsFileSize)
{
    const wxAboutDialogInfo info = MakeAboutInfo(kResources);
    ASSERT_TRUE(info.HasIcon());
    const wxIcon icon = info.GetIcon();
    EXPECT_EQ(icon.GetSize(), wxSize(kAboutIconSize, kAboutIconSize));
    wxBitmap picture;
    // The comparison takes a bitmap, so the icon is copied into one first.
    picture.CopyFromIcon(icon);
    EXPECT_TRUE(ShowsResourcePicture(picture, "kd_icon.png"));
}

TEST_F(MainWindowTest, TitleShowsNoReceiverNoFileAndTheModifiedMark)
{
    KDGYUSB_frame* frame = Open();
    EXPECT_EQ(frame->GetTitle(), "Kordane Gyrot USB -  : ----");

    // The preset is changed behind the window's back, and only the event tells the window to look
    // at it. The event's number 0 is the index of the process module changed here.
    KDGYUSBFrameTestAccess::PresetOf(*frame).GetProcess(0)->SetSmooth(9);
    wxCommandEvent edit(EVT_PROCESS_MODULE_CHANGED);
    edit.SetInt(0);
    frame->ProcessWindowEvent(edit);
    EXPECT_EQ(frame->GetTitle(), "Kordane Gyrot USB -  : *----");
}

TEST_F(MainWindowTest, EditorAreaHoldsThreeColumnsAndTheNewPreset)
{
    KDGYUSB_frame* frame = Open();
    auto* editor = wxDynamicCast(frame->FindWindow(ID_EDITOR_AREA), wxScrolledWindow);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetMinSize(), wxSize(832, 580));
    ASSERT_NE(editor->GetSizer(), nullptr);
    EXPECT_EQ(editor->GetSizer()->GetItemCount(), 3u);
    EXPECT_EQ(frame->GetBackgroundColour(), *wxWHITE);

    const Preset& preset = KDGYUSBFrameTestAccess::PresetOf(*frame);
    // The spelling belongs to the expected name; correcting it on one side only breaks the test.
    EXPECT_EQ(preset.GetName(), "my frist GY preset");
    EXPECT_EQ(preset.GetAxisCount(), 3u);
    EXPECT_EQ(preset.GetProcessCount(), 6u);
    EXPECT_EQ(preset.GetMidiCount(), 10u);
    // A new preset counts as unmodified, which is why closing a window nobody has edited asks
    // nothing.
    EXPECT_FALSE(preset.IsModified());
}

TEST_F(MainWindowTest, WidthStaysAndHeightChangesGoToTheEditorArea)
{
    KDGYUSB_frame* frame = Open();
    frame->Show();
    // Sizes are settled only after GTK has delivered its events; measured earlier, the starting
    // values could still change.
    Settle();
    wxWindow* editor = frame->FindWindow(ID_EDITOR_AREA);
    const wxSize start = frame->GetSize();
    const int editorHeight = editor->GetSize().y;

    // Both directions change at once: the 150 extra in width must be undone, while the 100 in
    // height must reach the editor area in full.
    frame->SetSize(start.x + 150, start.y + 100);
    Settle();
    EXPECT_EQ(frame->GetSize(), wxSize(start.x, start.y + 100));
    EXPECT_EQ(editor->GetSize().y, editorHeight + 100);

    // A narrower window must spring back as well, so the width is held from both sides.
    frame->SetSize(start.x - 120, start.y + 100);
    Settle();
    EXPECT_EQ(frame->GetSize().x, start.x);

    // A panel that changes its size must not undo the height the user has given the window.
    wxCommandEvent resized(EVT_PROCESS_PANEL_RESIZED);
    frame->ProcessWindowEvent(resized);
    Settle();
    EXPECT_EQ(editor->GetSize().y, editorHeight + 100);
    EXPECT_EQ(frame->GetSize(), wxSize(start.x, start.y + 100));
}

TEST_F(MainWindowTest, MonitorToolAndItemFollowTheMonitorSwitch)
{
    KDGYUSB_frame* frame = Open();
    wxToolBar* toolBar = frame->GetToolBar();
    const wxToolBarToolBase* tool = toolBar->FindById(ID_MONITOR);
    // The bitmap is kept as its own object, so the first picture can still be compared after the
    // tool has received another.
    const wxBitmap onPicture = tool->GetNormalBitmap();
    wxCommandEvent monitor(wxEVT_MENU, ID_MONITOR);

    // The event carries no on or off state: the first one leaves monitoring at 0 and the second at
    // 1. The item and the picture must follow that result.
    frame->ProcessWindowEvent(monitor);
    EXPECT_EQ(KDGYUSBFrameTestAccess::MonitorOf(*frame), 0);
    EXPECT_FALSE(frame->GetMenuBar()->IsChecked(ID_MONITOR));
    // This compares the bitmap objects, while the next line compares the pixels with the file for
    // the off state.
    EXPECT_FALSE(tool->GetNormalBitmap().IsSameAs(onPicture));
    EXPECT_TRUE(ShowsResourcePicture(tool->GetNormalBitmap(), "button_bar_monitor_off.png"));

    frame->ProcessWindowEvent(monitor);
    EXPECT_EQ(KDGYUSBFrameTestAccess::MonitorOf(*frame), 1);
    EXPECT_TRUE(frame->GetMenuBar()->IsChecked(ID_MONITOR));
    EXPECT_TRUE(ShowsResourcePicture(tool->GetNormalBitmap(), "button_bar_monitor_on.png"));
}

TEST_F(MainWindowTest, ExitAsksForACloseThatMayBeRefused)
{
    KDGYUSB_frame* frame = Open();
    // Unsaved changes make the window ask, which is how a refusable close shows itself here.
    KDGYUSBFrameTestAccess::PresetOf(*frame).SetModified(1);
    m_dialogs->ClearRecords();

    wxCommandEvent exit(wxEVT_MENU, wxID_EXIT);
    frame->ProcessWindowEvent(exit);

    ASSERT_EQ(m_dialogs->Records().size(), 1u);
    EXPECT_EQ(m_dialogs->Records()[0].caption, "Please confirm");
    // No answer was prepared for the box, and without a Yes or No the window must stay. A forced
    // close would have ended it without asking.
    EXPECT_FALSE(IsClosed(frame));
}

TEST_F(MainWindowTest, ClosingWithoutChangesOrByForceAsksNothing)
{
    KDGYUSB_frame* unchanged = Open();
    KDGYUSB_frame* forced = Open();
    KDGYUSBFrameTestAccess::PresetOf(*forced).SetModified(1);
    m_dialogs->ClearRecords();

    // With false the window may refuse, and agrees because nothing was changed. With true it
    // cannot refuse, so the modified preset must not lead to a question either.
    EXPECT_TRUE(unchanged->Close(false));
    EXPECT_TRUE(forced->Close(true));

    EXPECT_TRUE(m_dialogs->Records().empty());
    // Closed windows are only queued for destruction, so their pointers can still be used here,
    // before the next idle pass.
    EXPECT_TRUE(IsClosed(unchanged));
    EXPECT_TRUE(IsClosed(forced));
}

TEST_F(MainWindowTest, RecentFilesComeFromTheSettingsFile)
{
    Open();
    {
        // The block ends the life of this object, which writes its entries to disk before the next
        // window reads the file.
        wxFileConfig settings(wxEmptyString, wxEmptyString, SettingsPath(), wxEmptyString,
                              wxCONFIG_USE_LOCAL_FILE);
        settings.Write("/file1", m_folder + "/gig.gys");
        settings.Write("/file2", m_folder + "/rehearsal.gys");
    }
    KDGYUSB_frame* frame = Open();

    wxMenuItem* recent = frame->GetMenuBar()->FindItem(ID_RECENT_FILES);
    ASSERT_NE(recent, nullptr);
    wxMenu* entries = recent->GetSubMenu();
    ASSERT_EQ(entries->GetMenuItemCount(), 2u);
    EXPECT_EQ(entries->FindItemByPosition(0)->GetId(), wxID_FILE1);
    // Only the file name is looked for, so a label may carry more than that. The order must be
    // that of the numbered keys.
    EXPECT_TRUE(entries->FindItemByPosition(0)->GetItemLabelText().Contains("gig.gys"));
    EXPECT_TRUE(entries->FindItemByPosition(1)->GetItemLabelText().Contains("rehearsal.gys"));
}

std::string FileBytes(const wxString& path)
{
    // Reads the raw bytes without any text conversion, which a damaged file would not survive. A
    // file that cannot be opened gives an empty string.
    std::ifstream in(std::string(path.fn_str()), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct stat FileStatus(const wxString& path)
{
    // The structure starts as zeros and the result of the call is not looked at, so a missing file
    // yields inode 0 and time 0.
    struct stat status {};
    stat(path.fn_str(), &status);
    return status;
}

// Once written, the settings file is left alone by a start that changes no
// value; a change replaces it whole, on disk before it takes the name.
TEST_F(MainWindowTest, TheSettingsFileIsWrittenWholeAndOnlyWhenAValueChanges)
{
    Open();
    const wxDateTime written(1, wxDateTime::Jan, 2020);
    ASSERT_TRUE(wxFileName(SettingsPath()).SetTimes(nullptr, &written, nullptr));
    // The inode tells a file replaced by rename from one written in place, and the old date shows
    // any write at all.
    const struct stat before = FileStatus(SettingsPath());

    KDGYUSB_frame* frame = Open();
    EXPECT_EQ(FileStatus(SettingsPath()).st_ino, before.st_ino);
    EXPECT_EQ(FileStatus(SettingsPath()).st_mtime, before.st_mtime) << "a start without a change writes nothing";

    // A mode narrower than the usual one is set, so the check below shows that the new file takes
    // over the rights of the old one.
    chmod(SettingsPath().fn_str(), 0600);
    // Calls made by the two starts must not be mixed with those of the one save under test.
    sync_order::Clear();
    frame->GetMenuBar()->Check(ID_AUTO_FIRMWARE_CHECK, false);
    wxCommandEvent toggle(wxEVT_MENU, ID_AUTO_FIRMWARE_CHECK);
    frame->ProcessWindowEvent(toggle);

    // The order matters for a crash: the content must be on disk before the rename gives it the
    // name, and the last sync makes the rename itself last. With the first two swapped, the name
    // could point to an incomplete file.
    EXPECT_EQ(sync_order::Calls(), (std::vector<std::string>{"fsync", "rename", "fsync"}));
    EXPECT_NE(FileStatus(SettingsPath()).st_ino, before.st_ino) << "a new file renamed over the old one";
    // The mask removes the file type bits: a regular file's 0100600 becomes 0600.
    EXPECT_EQ(FileStatus(SettingsPath()).st_mode & 07777, 0600u);
    EXPECT_TRUE(ReadText(SettingsPath()).Contains("AutoFirmwareCheck=0\n"));
    EXPECT_EQ(wxFindFirstFile(m_folder + "/" + kReplaceTemporaryPrefix + "*"), "") << "no temporary file left";
}

// Garbage after a readable start: the start-up is quiet but for one box, the
// readable value stays, the rest takes its default, the damaged file is kept
// beside the new one, and the next start finds nothing to tell.
TEST_F(MainWindowTest, ADamagedSettingsFileIsToldOnceAndKeptAsACopy)
{
    std::string damaged = "[GENERAL]\nPresetPath=mine\n";
    std::uint32_t seed = 26;
    // The fixed seed gives the same 65,536 bytes on every run, so a failure can be repeated. The
    // top byte is taken because the low bits of such a generator repeat after short periods.
    for (int i = 0; i < 64 * 1024; ++i) {
        seed = seed * 1664525u + 1013904223u;
        damaged += static_cast<char>(seed >> 24);
    }
    {
        // The stream has to be closed, and so flushed, before the window opens the file.
        std::ofstream out(std::string(SettingsPath().fn_str()), std::ios::binary);
        out << damaged;
    }
    LoggedProblems problems;

    Open();

    EXPECT_EQ(problems.Count(), 0) << "no toolkit complaint reaches the user";
    ASSERT_EQ(m_dialogs->Records().size(), 1u);
    const ScriptedDialogs::Record& box = m_dialogs->Records()[0];
    EXPECT_EQ(box.caption, "Warning");
    EXPECT_TRUE(box.text.Contains("The settings file gyusb.ini was damaged")) << box.text;
    EXPECT_TRUE(box.text.Contains("kept as gyusb.ini.damaged")) << box.text;
    EXPECT_EQ(FileBytes(SettingsPath() + ".damaged"), damaged);

    const std::string rewritten = FileBytes(SettingsPath());
    // The damaged file has over 65,000 bytes, so a result below 2,048 cannot contain the garbage.
    EXPECT_LT(rewritten.size(), 2048u) << "the garbage is not kept";
    // The new file is parsed from memory. Bytes that are not valid UTF-8 would give an empty text
    // here, and the reads below would fail.
    wxStringInputStream text(wxString::FromUTF8(rewritten));
    const wxFileConfig settings(text);
    // The problem counter is still active, so a complaint about the rewritten text would show up
    // here.
    EXPECT_EQ(problems.Count(), 0) << rewritten;
    EXPECT_EQ(settings.Read("/GENERAL/PresetPath", ""), "mine");
    EXPECT_EQ(settings.Read("/GENERAL/UpdatesPath", ""), "gyupdates");

    m_dialogs->ClearRecords();
    Open();
    EXPECT_TRUE(m_dialogs->Records().empty());
    // The repaired file must already be complete, so another start has nothing to add to it.
    EXPECT_EQ(FileBytes(SettingsPath()), rewritten);
}

// An empty library path would make the library's folders at the root of the
// file system; one that cannot be made holds nothing. Either way the default
// library takes its place for the run, and the box says so.
TEST_F(MainWindowTest, AnEmptyOrUnusableLibraryPathFallsBackToTheDefaultLibrary)
{
    // The machine may have such a folder of its own; then its presence says nothing about the
    // window, and the check below is left out.
    const bool rootHadPresets = wxDirExists("/presets");
    // No folder can be made below a plain file, which makes the second path unusable for every
    // user.
    WriteText(m_folder + "/plain-file", "x");
    const wxString library = m_folder + "/kdlibrary";
    const struct {
        wxString path;
        wxString told;
    } cases[] = {
        {"", "No library folder is set; the library is in " + library + " instead.\n"},
        {m_folder + "/plain-file/lib",
         "The library folder " + m_folder + "/plain-file/lib cannot be used; the library is in " + library +
             " instead.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        WriteText(SettingsPath(), "[GENERAL]\nLibraryPath=" + c.path + "\n");
        m_dialogs->ClearRecords();
        LoggedProblems problems;

        KDGYUSB_frame* frame = Open();

        EXPECT_EQ(problems.Count(), 0);
        ASSERT_EQ(m_dialogs->Records().size(), 1u);
        // Only the end is compared, because the first round also creates the default library and
        // reports that in the same box, while the second finds it already there.
        EXPECT_TRUE(m_dialogs->Records()[0].text.EndsWith(c.told)) << m_dialogs->Records()[0].text;
        EXPECT_EQ(m_dialogs->Records()[0].caption, "Warning");
        EXPECT_TRUE(wxDirExists(library + "/presets"));
        EXPECT_TRUE(wxDirExists(library + "/gyupdates"));
        if (!rootHadPresets) {
            EXPECT_FALSE(wxDirExists("/presets"));
        }

        // The toggle forces a save while the replacement library is in use. That would be the
        // moment for its path to slip into the file in place of the user's.
        ToggleAutoFirmwareCheck(*frame);
        const wxFileConfig saved(wxEmptyString, wxEmptyString, SettingsPath(), wxEmptyString,
                                 wxCONFIG_USE_LOCAL_FILE);
        EXPECT_EQ(saved.ReadLong("/GENERAL/AutoFirmwareCheck", -1), 0) << "the toggle was saved";
        EXPECT_EQ(saved.Read("/GENERAL/LibraryPath", "?"), c.path) << "the user's library setting is kept";
    }
}

// A header naming a group inside a group, or an entry marked immutable, is
// nothing the editor writes: the file is told as damaged and kept as a copy,
// the settings at the top level are read, and later writes land whole without
// a toolkit assertion or complaint.
TEST_F(MainWindowTest, ASettingsFileWithNestedGroupsOrImmutableEntriesIsRewrittenAndWritable)
{
    const wxString library = m_folder + "/mylib";
    const struct {
        const char* what;
        wxString text;
    } cases[] = {
        {"group with a slash", "[GENERAL]\nLibraryPath=" + library + "\nAutoFirmwareCheck=1\n"
                               "[GENERAL/LibraryPath]\nLibraryPath=/elsewhere\n[GENERAL/AutoFirmwareCheck/x]\ny=2\n"},
        {"slashed group first", "[GENERAL/LibraryPath]\nx=1\n[GENERAL]\nLibraryPath=" + library +
                                    "\nAutoFirmwareCheck=1\nLibraryPath/x=3\n"},
        {"immutable entries", "[GENERAL]\n!LibraryPath=" + library + "\n!AutoFirmwareCheck=1\n"},
    };
    // The assertion handler is a plain function pointer, so its lambda can capture nothing and
    // needs a static counter, set back to zero for each case.
    static int assertions = 0;
    const wxAssertHandler_t previous =
        wxSetAssertHandler([](const wxString&, int, const wxString&, const wxString&, const wxString&) { ++assertions; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(SettingsPath(), c.text);
        // A copy left by the previous case must go, so that the copy compared below can only come
        // from this start.
        std::remove((std::string(SettingsPath().fn_str()) + ".damaged").c_str());
        m_dialogs->ClearRecords();
        assertions = 0;
        LoggedProblems problems;

        KDGYUSB_frame* frame = Open();
        ASSERT_EQ(m_dialogs->Records().size(), 1u);
        EXPECT_TRUE(m_dialogs->Records()[0].text.Contains("The settings file gyusb.ini was damaged"));
        EXPECT_EQ(ReadText(SettingsPath() + ".damaged"), c.text);
        // The value 1 stands at the top level in each case, so neither the nested entries nor the
        // immutable mark may hide it.
        EXPECT_TRUE(frame->GetMenuBar()->IsChecked(ID_AUTO_FIRMWARE_CHECK));
        ToggleAutoFirmwareCheck(*frame);

        EXPECT_EQ(assertions, 0);
        EXPECT_EQ(problems.Count(), 0);
        const wxString rewritten = ReadText(SettingsPath());
        // The headers of nested groups would contain this text, and the exclamation mark is how
        // wxFileConfig marks an immutable entry; neither may be in the new file.
        EXPECT_FALSE(rewritten.Contains("GENERAL/")) << rewritten;
        EXPECT_FALSE(rewritten.Contains("!")) << rewritten;
        const wxFileConfig saved(wxEmptyString, wxEmptyString, SettingsPath(), wxEmptyString,
                                 wxCONFIG_USE_LOCAL_FILE);
        EXPECT_EQ(saved.Read("/GENERAL/LibraryPath", "?"), library);
        EXPECT_EQ(saved.ReadLong("/GENERAL/AutoFirmwareCheck", -1), 0) << rewritten;
    }
    // The handler applies to the whole program, so the previous one is put back for the tests that
    // follow.
    wxSetAssertHandler(previous);
}

// The real box for a library path of 5,000 characters: the path is shortened
// and the box stays narrower than the screen.
TEST_F(MainWindowTest, AVeryLongLibraryPathGivesABoxThatFitsOnTheScreen)
{
    const GtkMessageBoxes gtk;
    if (!gtk.Usable())
        GTEST_SKIP() << "wx is not built on GTK here";
    // A single folder name of 5,000 characters exceeds the usual limit of 255, so it cannot be
    // created and the window falls back to the default library.
    WriteText(SettingsPath(), "[GENERAL]\nLibraryPath=" + m_folder + "/" + wxString(5000, 'l') + "\n");
    // The real dialogs replace the scripted ones, and the returned set is kept to be put back
    // later. A box now really opens and waits for an answer.
    auto scripted = InstallDialogs(MakeWxDialogs());

    wxRect box;
    wxTimer closer;
    // Open does not return while the box is shown, so the answer must come from a timer running in
    // the box's own event loop.
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        box = gtk.Frame("Warning");
        // The box is not on the screen yet; the timer repeats every 300 ms and tries again.
        if (box.IsEmpty())
            return;
        SaveScreenArea(box, "long-library-path-box.png");
        // This answer ends the wait inside Open; without it the test would hang.
        gtk.CloseAll({"Warning"});
    });
    closer.Start(300);
    Open();
    closer.Stop();
    InstallDialogs(std::move(scripted));

    // An empty rectangle means that no tick found the box, and the limits below would then hold
    // without proving anything.
    ASSERT_FALSE(box.IsEmpty()) << "the box was shown";
    std::printf("long library path: box %dx%d at %d,%d\n", box.width, box.height, box.x, box.y);
    EXPECT_LT(box.width, 1000);
    EXPECT_GE(box.x, 0);
    EXPECT_TRUE(wxDirExists(m_folder + "/kdlibrary/presets"));
}

} // namespace

// A refused close leaves everything running: the receiver stays connected and
// the tick keeps going. A Yes closes only once the Save As has written the file.
TEST_F(MainWindowReceiverTest, ClosingWithUnsavedChangesAsksAndClosesAfterNoOrASave)
{
    Plug("sim:1", "Stage Left");
    const struct {
        const char* what;
        int answer;
        const char* savedAs;  // the answer of the save dialog, none for Cancel
        bool closes;
    } cases[] = {
        {"cancel", wxCANCEL, nullptr, false},
        {"yes, save cancelled", wxYES, nullptr, false},
        {"no", wxNO, nullptr, true},
        {"yes, saved", wxYES, "closing", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KDGYUSB_frame* frame = Open();
        UsbLink& link = LinkWindow(frame)->Link();
        ASSERT_TRUE(link.Connect("sim:1"));
        KDGYUSBFrameTestAccess::PresetOf(*frame).SetModified(1);
        m_dialogs->ClearRecords();
        // The answers must be queued before the close, because both dialogs are asked from inside
        // that call.
        m_dialogs->AnswerMessage(c.answer);
        // The save dialog is reached only after a Yes, so only then is a path queued, or an empty
        // answer that stands for Cancel.
        if (c.answer == wxYES)
            m_dialogs->AnswerFilePath(c.savedAs ? std::optional<wxString>(m_folder + "/" + c.savedAs)
                                                : std::nullopt);

        EXPECT_EQ(frame->Close(false), c.closes);

        ASSERT_EQ(m_dialogs->Records().size(), c.answer == wxYES ? 2u : 1u);
        const ScriptedDialogs::Record& question = m_dialogs->Records()[0];
        EXPECT_EQ(question.caption, "Please confirm");
        EXPECT_EQ(question.text,
                  "Your preset has been modified.\nDo you want to save the changes before exit?");
        EXPECT_EQ(question.style, wxYES_NO | wxCANCEL | wxICON_QUESTION);
        if (c.answer == wxYES) {
            EXPECT_EQ(m_dialogs->Records()[1].caption, "Save Gyrot USBStick file to...");
        }
        // The answer has no extension, and the file must still end in .gys. The saving case comes
        // last, so its file cannot be mistaken for one left by an earlier case.
        EXPECT_EQ(wxFileExists(m_folder + "/closing.gys"), c.savedAs != nullptr);
        EXPECT_EQ(IsClosed(frame), c.closes);
        // The link can still be asked after the close, because the window is only queued for
        // destruction.
        EXPECT_EQ(link.IsConnected(), !c.closes);
        // A closed window counts as not ticking and is not asked at all.
        EXPECT_EQ(!IsClosed(frame) && frame->IsTicking(), !c.closes);
    }
}

// The tick shows the connection: the connect item's label and the items that
// need a receiver follow it.
TEST_F(MainWindowReceiverTest, ConnectedStateRelabelsTheConnectItemAndEnablesReceiverItems)
{
    Plug("sim:1", "Stage Left");
    KDGYUSB_frame* frame = Open();
    wxMenuBar* menuBar = frame->GetMenuBar();
    const int receiverItems[] = {ID_READ_PRESET, ID_RENAME_RECEIVER, ID_IDENTIFY_RECEIVER, ID_FIRMWARE_UPDATE,
                                 ID_ERASE_PRESET_MEMORY};
    // Before the first tick the receiver items are enabled, though nothing is known about the
    // connection yet.
    for (int id : receiverItems)
        EXPECT_TRUE(menuBar->IsEnabled(id)) << id;

    // The refresh has to end first, so that a current receiver is known for the connect command to
    // act on.
    FinishRefresh(frame);
    UsbLink& link = LinkWindow(frame)->Link();
    for (const bool connected : {true, false, true}) {
        // The command switches between the two states, and the link may already be connected after
        // the refresh, so it is sent only when the state differs from the one wanted.
        if (connected != link.IsConnected()) {
            wxCommandEvent toggle(wxEVT_MENU, ID_CONNECT);
            frame->ProcessWindowEvent(toggle);
        }
        // The labels follow the tick and not the command, so without it the menu would still show
        // the previous state.
        Tick(frame);
        ASSERT_EQ(link.IsConnected(), connected);
        EXPECT_EQ(menuBar->GetLabel(ID_CONNECT), connected ? "&Disconnect" : "&Connect");
        for (int id : receiverItems)
            EXPECT_EQ(menuBar->IsEnabled(id), connected) << id;
    }
}

TEST_F(MainWindowReceiverTest, StartUpProbesTheReceiversAndTheFirstBecomesCurrent)
{
    Plug("sim:1", "Stage Left");
    Plug("sim:2", "Spare");
    KDGYUSB_frame* frame = Open();

    wxkdUSBConnection* link = LinkWindow(frame);
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->IsShown());
    wxkdGYUSBList* list = List(frame);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->IsShown());
    EXPECT_EQ(Child(frame, ID_DEBUG_DIALOG), nullptr) << "made when first asked for";
    // Opening the window only starts the search; the answers arrive with the ticks that
    // FinishRefresh delivers.
    EXPECT_TRUE(list->IsRefreshing());

    FinishRefresh(frame);
    // The current entry is returned by value, so this is a snapshot kept alive by the reference
    // and does not follow later changes.
    const ReceiverEntry& current = KDGYUSBFrameTestAccess::CurrentOf(*frame);
    EXPECT_EQ(current.key, "sim:1");
    EXPECT_EQ(current.friendlyName, "Stage Left");
    EXPECT_EQ(list->Entries().size(), 2u);
}

TEST_F(MainWindowReceiverTest, ResetAllClosesTheMainReceiverAndProbesAgain)
{
    Plug("sim:1", "Stage Left");
    Plug("sim:2", "Spare");
    KDGYUSB_frame* frame = Open();
    FinishRefresh(frame);
    UsbLink& link = LinkWindow(frame)->Link();
    // The link may already hold the first receiver. It is moved to the second, so that a return to
    // sim:1 below can only come from the reset.
    link.Disconnect();
    ASSERT_TRUE(link.Connect("sim:2"));

    wxCommandEvent resetAll(wxEVT_MENU, ID_RESET_ALL);
    frame->ProcessWindowEvent(resetAll);

    EXPECT_FALSE(link.IsConnected());
    // The reset starts a new search but does not wait for it, so the ticks must be delivered again
    // before the current receiver is read.
    EXPECT_TRUE(List(frame)->IsRefreshing());
    FinishRefresh(frame);
    EXPECT_EQ(KDGYUSBFrameTestAccess::CurrentOf(*frame).key, "sim:1");
}

TEST_F(MainWindowReceiverTest, TheTickShowsWhetherTheMainLinkIsConnected)
{
    Plug("sim:1", "Stage Left");
    KDGYUSB_frame* frame = Open();
    wxMenuBar* menuBar = frame->GetMenuBar();
    // Until the first tick the item has only a placeholder for a label, and the receiver items are
    // enabled.
    EXPECT_EQ(menuBar->GetLabel(ID_CONNECT), "----");
    EXPECT_TRUE(menuBar->IsEnabled(ID_RENAME_RECEIVER));

    Tick(frame);
    EXPECT_EQ(menuBar->GetLabel(ID_CONNECT), "&Connect");
    EXPECT_FALSE(menuBar->IsEnabled(ID_RENAME_RECEIVER));

    // The link is connected directly and not through the menu, so the tick must find out by
    // looking at the link.
    ASSERT_TRUE(LinkWindow(frame)->Link().Connect("sim:1"));
    Tick(frame);
    EXPECT_EQ(menuBar->GetLabel(ID_CONNECT), "&Disconnect");
    EXPECT_TRUE(menuBar->IsEnabled(ID_RENAME_RECEIVER));
}

namespace {

// Runs the event loop for `milliseconds`, ended by a timer that itself wakes
// no idle pass.
void RunEventLoopFor(int milliseconds)
{
    // The one-shot timer has fired by the time Run returns, so nothing can reach the handler once
    // these local objects are gone.
    wxEventLoop loop;
    wxkdQuietTimer end;
    wxEvtHandler owner;
    owner.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
    end.SetOwner(&owner, wxID_ANY);
    end.StartOnce(milliseconds);
    loop.Run();
}

} // namespace

// The 200 ms tick runs on the real clock for two seconds and wakes no idle pass:
// each pass walks every window, and a quiet editor must cost nothing.
TEST_F(MainWindowTest, TheTickWakesNoIdlePass)
{
    KDGYUSB_frame* frame = Open();
    frame->Show();
    // Showing the window causes idle passes of its own; they must be over before the counting
    // starts.
    RunEventLoopFor(300);
    int ticks = 0;
    frame->Bind(wxEVT_TIMER, [&ticks](wxTimerEvent& event) {
        ++ticks;
        // Without this the frame's own tick handler would not run, and the test would measure a
        // tick that does no work.
        event.Skip();
    }, ID_TICK_TIMER);
    int idlePasses = 0;
    auto* counter = new wxWindow(frame, wxID_ANY);
    // The style makes sure that the counter gets idle events even if the program sends them only
    // to windows that ask for them.
    counter->SetExtraStyle(wxWS_EX_PROCESS_IDLE);
    counter->Bind(wxEVT_IDLE, [&idlePasses](wxIdleEvent&) { ++idlePasses; });
    // Idle work still pending is done now, and the counter goes back to zero after it.
    wxTheApp->ProcessIdle();
    idlePasses = 0;

    RunEventLoopFor(2100);

    // Ten ticks fit into 2,100 ms, and eight are enough on a slow machine. Were each tick to wake
    // an idle pass, the passes would be about as many as the ticks; with ten ticks at most four
    // are allowed.
    EXPECT_GE(ticks, 8);
    EXPECT_LT(idlePasses, ticks / 2);
}

TEST_F(MainWindowReceiverTest, BuffersShowsAndHidesTheDebugDialog)
{
    Open();
    // The command belongs to the developer menu, which exists only with this setting, so a first
    // start writes the file and the second reads the added line.
    WriteText(SettingsPath(), ReadText(SettingsPath()) + "Developer=1\n");
    KDGYUSB_frame* frame = Open();

    for (const bool shown : {true, false}) {
        wxCommandEvent buffers(wxEVT_MENU, ID_BUFFERS);
        frame->ProcessWindowEvent(buffers);
        // The dialog is made at the first command and only hidden by the second, so it must be
        // found among the children both times.
        auto* debug = dynamic_cast<CKDGYDebugDialog*>(Child(frame, ID_DEBUG_DIALOG));
        ASSERT_NE(debug, nullptr);
        EXPECT_EQ(debug->IsShown(), shown);
        EXPECT_EQ(debug->GetTitle(), "debug Dialog");
    }
}

TEST_F(MainWindowReceiverTest, ClosingDisconnectsTheReceiver)
{
    Plug("sim:1", "Stage Left");
    KDGYUSB_frame* frame = Open();
    UsbLink& link = LinkWindow(frame)->Link();
    ASSERT_TRUE(link.Connect("sim:1"));

    // The close is not forced, but the new preset has no changes and so no question can hold it
    // up.
    frame->Close();

    EXPECT_TRUE(IsClosed(frame));
    // The window still exists until the next idle pass, so the link can be asked how the
    // disconnection went.
    EXPECT_FALSE(link.IsConnected());
    EXPECT_EQ(link.GetStatusText(), "disconnection successful");
}
