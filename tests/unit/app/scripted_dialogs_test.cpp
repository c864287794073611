#include "scripted_dialogs.h"

#include <wx/defs.h>

#include <gtest/gtest.h>

#include <array>

namespace {

// wxArrayString copies the strings, so the temporary array may end with this statement.
const wxArrayString kSlots(2, std::array<const char*, 2>{"Slot 1", "Slot 2"}.data());

TEST(ScriptedDialogsTest, UnansweredDialogsChangeNothing)
{
    ScriptedDialogs dialogs;
    // The default is the most cautious button the style offers: Cancel if there is one, otherwise
    // No, and OK only when there is nothing else.
    const std::pair<long, int> boxes[] = {
        {wxOK | wxICON_ERROR, wxOK},
        {wxYES_NO | wxICON_QUESTION, wxNO},
        {wxYES_NO | wxCANCEL | wxICON_QUESTION, wxCANCEL},
    };
    for (const auto& [style, button] : boxes)
        EXPECT_EQ(dialogs.ShowMessage("text", "caption", style, nullptr), button) << style;
    EXPECT_EQ(dialogs.AskText("Name:", "Rename", "old", nullptr), std::nullopt);
    EXPECT_EQ(dialogs.AskChoice("Slot:", "Burn", kSlots, 0, nullptr), -1);
    EXPECT_EQ(dialogs.AskFilePath({}), std::nullopt);
    // Dialogs that got no scripted answer are recorded too: three boxes plus the text, choice and
    // file questions.
    EXPECT_EQ(dialogs.Records().size(), std::size(boxes) + 3);
}

// Each kind has its own queue of answers. The text question comes first here although two message
// answers were queued before its own, and it still gets "Stage left".
TEST(ScriptedDialogsTest, AnswersAreTakenInOrderPerKindAndEveryDialogIsRecorded)
{
    ScriptedDialogs dialogs;
    dialogs.AnswerMessage(wxYES);
    dialogs.AnswerMessage(wxCANCEL);
    dialogs.AnswerText(wxString("Stage left"));
    dialogs.AnswerChoice(1);
    dialogs.AnswerFilePath(wxString("/tmp/gig.gys"));

    EXPECT_EQ(dialogs.AskText("Name:", "Rename", "old", nullptr), wxString("Stage left"));
    EXPECT_EQ(dialogs.ShowMessage("first", "Please confirm", wxYES_NO, nullptr), wxYES);
    EXPECT_EQ(dialogs.AskChoice("Slot:", "Burn", kSlots, wxOK, nullptr), 1);
    EXPECT_EQ(dialogs.ShowMessage("second", "Please confirm", wxYES_NO | wxCANCEL, nullptr),
              wxCANCEL);
    FileDialogRequest request;
    request.title = "Save";
    request.fileName = "default.gys";
    request.style = 2;
    EXPECT_EQ(dialogs.AskFilePath(request), wxString("/tmp/gig.gys"));

    const auto& records = dialogs.Records();
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].kind, ScriptedDialogs::Kind::Text);
    EXPECT_EQ(records[0].value, "old");
    EXPECT_EQ(records[1].text, "first");
    EXPECT_EQ(records[1].style, wxYES_NO);
    EXPECT_EQ(records[2].choices.size(), 2u);
    EXPECT_EQ(records[3].caption, "Please confirm");
    // A file dialog has no caption or text of its own, so its record takes the title as caption
    // and the file name as text, and keeps the whole request besides. The window name checked
    // below is the request's default.
    EXPECT_EQ(records[4].kind, ScriptedDialogs::Kind::File);
    EXPECT_EQ(records[4].caption, "Save");
    EXPECT_EQ(records[4].text, "default.gys");
    EXPECT_EQ(records[4].request.windowName, "filedlg");
}

TEST(ScriptedDialogsTest, AProgressDialogIsRecordedWithItsUpdatesUntilDestroyed)
{
    ScriptedDialogs dialogs;
    std::vector<int> observed;
    dialogs.OnProgressUpdate([&](const ScriptedDialogs::ProgressStep& step) { observed.push_back(step.value); });
    {
        // The dialog counts as open for as long as this object lives, so the inner scope is what
        // closes it. Its record and steps stay readable after that.
        const auto progress = dialogs.ShowProgress("Update", "Starting...", 100, nullptr, 4);
        EXPECT_EQ(dialogs.OpenProgressDialogs(), 1);
        progress->Update(30, "Erasing...");
        progress->Update(60, "");
    }
    EXPECT_EQ(dialogs.OpenProgressDialogs(), 0);
    ASSERT_EQ(dialogs.Records().size(), 1u);
    EXPECT_EQ(dialogs.Records()[0].kind, ScriptedDialogs::Kind::Progress);
    EXPECT_EQ(dialogs.Records()[0].caption, "Update");
    EXPECT_EQ(dialogs.Records()[0].text, "Starting...");
    EXPECT_EQ(dialogs.Records()[0].style, 4);
    ASSERT_EQ(dialogs.ProgressSteps().size(), 2u);
    EXPECT_EQ(dialogs.ProgressSteps()[0].message, "Erasing...");
    EXPECT_EQ(dialogs.ProgressSteps()[1].message, "");
    EXPECT_EQ(observed, (std::vector<int>{30, 60}));
}

TEST(ScriptedDialogsTest, AScriptedCancelIsAnsweredFromItsUpdateOnUntilTheDialogCloses)
{
    ScriptedDialogs dialogs;
    // The condition is tested on each step. Once it holds, Update returns false until the dialog
    // closes, even for a later value such as 10 that does not meet it.
    dialogs.CancelProgressWhen([](const ScriptedDialogs::ProgressStep& step) { return step.value >= 50; });
    {
        const auto progress = dialogs.ShowProgress("Download", "Downloading...", 100, nullptr, 0);
        EXPECT_TRUE(progress->Pulse(""));
        EXPECT_TRUE(progress->Update(40, ""));
        EXPECT_FALSE(progress->Update(50, ""));
        EXPECT_FALSE(progress->Update(10, "")) << "a pressed Cancel stays pressed";
    }
    ASSERT_EQ(dialogs.ProgressSteps().size(), 4u);
    EXPECT_EQ(dialogs.ProgressSteps()[0].value, ScriptedDialogs::kPulse);

    // The condition is still installed, but 10 is below 50 and the pressed state belonged to the
    // dialog that has closed.
    const auto next = dialogs.ShowProgress("Download", "Downloading...", 100, nullptr, 0);
    EXPECT_TRUE(next->Update(10, "")) << "a new dialog starts with Cancel not pressed";
}

TEST(ScriptedDialogsTest, ScopedInstallPutsBackWhatWasInstalled)
{
    auto outer = std::make_unique<ScriptedDialogs>();
    // Ownership moves to InstallDialogs on the next line, so a plain pointer is kept to recognise
    // the object later.
    ScriptedDialogs* outerDialogs = outer.get();
    auto before = InstallDialogs(std::move(outer));
    {
        ScopedScriptedDialogs scoped;
        EXPECT_EQ(&Dialogs(), &*scoped);
        Dialogs().ShowMessage("inner", "Notice", wxOK, nullptr);
        EXPECT_EQ(scoped->Records().size(), 1u);
    }
    EXPECT_EQ(&Dialogs(), outerDialogs);
    EXPECT_TRUE(outerDialogs->Records().empty());
    // Puts back what was there before this test, so that later tests do not find its script
    // installed. The outer script is handed back and dropped here, so outerDialogs must not be
    // used afterwards.
    InstallDialogs(std::move(before));
}

} // namespace

namespace {

// A word over 100 characters keeps its first 33 and last 66, which with the ellipsis makes exactly
// 100. In the path case "/media/" and 26 x fill the front, and 53 x with "/lib/presets:" fill the
// back; the colon counts because only spaces and line breaks end a word.
TEST(ShortenLongWordsTest, OnlyWordsLongerThanTheLimitAreShortenedAroundAnEllipsis)
{
    const wxString longPath = "/media/" + wxString(4980, 'x') + "/lib/presets";
    const wxString ellipsis(wxUniChar(0x2026));
    const struct {
        wxString text;
        wxString shown;
    } cases[] = {
        {"Missing resource file: /usr/share/a.png", "Missing resource file: /usr/share/a.png"},
        {wxString(100, 'a'), wxString(100, 'a')},
        {wxString(33, 'a') + wxString(68, 'b'), wxString(33, 'a') + ellipsis + wxString(66, 'b')},
        {"These could not be created:\n" + longPath + ": File name too long\nend",
         "These could not be created:\n/media/" + wxString(26, 'x') + ellipsis + wxString(53, 'x') +
             "/lib/presets: File name too long\nend"},
    };
    for (const auto& c : cases) {
        const wxString shown = ShortenLongWords(c.text);
        EXPECT_EQ(shown, c.shown);
        for (const wxString& word : wxSplit(shown, ' '))
            for (const wxString& part : wxSplit(word, '\n'))
                EXPECT_LE(part.length(), 100u) << part;
    }
}

} // namespace

// The first and last lines stay in the message and blank lines are dropped from both parts.
// Fourteen module lines therefore need 13 line breaks in the details.
TEST(SplitChoiceMessageTest, ALongMessageKeepsItsFirstAndLastLinesAndTheRestBecomesDetails)
{
    wxString text = "The receiver differs from the editor in 14 modules:\n";
    for (int module = 1; module <= 14; ++module)
        text += wxString::Format("\nMIDI %d: channel 2 on the receiver, 5 in the editor", module);
    text += "\n\nWhat do you want to do?";
    const ChoiceMessage parts = SplitChoiceMessage(text);
    EXPECT_EQ(parts.message, "The receiver differs from the editor in 14 modules:\nWhat do you want to do?");
    EXPECT_TRUE(parts.details.StartsWith("MIDI 1: channel 2")) << parts.details;
    EXPECT_TRUE(parts.details.EndsWith("MIDI 14: channel 2 on the receiver, 5 in the editor")) << parts.details;
    EXPECT_EQ(parts.details.Freq('\n'), 13);

    // A short message comes back unchanged, blank lines included, and has no details.
    const wxString shortText = "The receiver differs:\n\nMIDI 3: channel\n\nWhat do you want to do?";
    EXPECT_EQ(SplitChoiceMessage(shortText).message, shortText);
    EXPECT_TRUE(SplitChoiceMessage(shortText).details.empty());
}
