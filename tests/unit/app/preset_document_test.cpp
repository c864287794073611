/*
 * Checks saving, loading, undo and the choice of a default preset against real files in throwaway
 * folders under /tmp. The first group of tests works on the functions that name and replace a
 * file; the second drives a whole document that relies on such files. Small helpers read raw
 * bytes, permissions and folder entries, so a test compares the disk itself and not just the
 * returned result. Failures come from the system: permission bits, a file size limit, missing
 * folders and a child process with another user id. Umask and folder permissions outlive a single
 * call, so tests that change them put them back.
 */
#include "preset_document.h"

#include "file_replace.h"
#include "file_size_limit.h"
#include "new_preset.h"
#include "sync_order_probe.h"
#include "wx_temporary_folder.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/ffile.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

// The folder goes with the object, so a loop that declares one inside its body starts each pass
// with an empty folder.
class TempFolder : public WxTemporaryFolder {
public:
    TempFolder() : WxTemporaryFolder("gy_document") {}

    // Every entry of the folder, hidden ones too.
    wxArrayString Entries() const
    {
        wxArrayString entries;
        wxDir dir(Path());
        wxString name;
        // Hidden entries are asked for because a temporary file left behind may have a name that
        // starts with a dot, which a plain listing would pass over.
        for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); more;
             more = dir.GetNext(&name))
            entries.push_back(name);
        // A folder gives its entries in no fixed order; sorting lets two listings be compared with
        // ==.
        entries.Sort();
        return entries;
    }
};

// A file that cannot be opened gives an empty string, the same as an empty file, so a comparison
// with bytes that are not empty also proves that the file is there.
std::string Bytes(const wxString& path)
{
    std::ifstream in(path.fn_str(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Replaces whatever the file held. The stream is a temporary, closed at the end of the statement,
// so the bytes are written out before the next step of a test looks at them.
void Write(const wxString& path, const std::string& bytes)
{
    std::ofstream(path.fn_str(), std::ios::binary) << bytes;
}

// Follows links, and keeps the permission, set-id and sticky bits while dropping the file type.
// The zeroed struct makes a missing file read as mode 0.
mode_t ModeOf(const wxString& path)
{
    struct stat status {};
    stat(path.fn_str(), &status);
    return status.st_mode & 07777;
}

TEST(PresetSavePathTest, AddsTheExtensionOnlyWhenTheNameHasNone)
{
    // Another extension such as .bak is the user's choice and stays. The dot in "/live.2024/set"
    // belongs to the folder, so that name still gets .gys.
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {
        {"/presets/gig", "/presets/gig.gys"},
        {"/presets/gig.gys", "/presets/gig.gys"},
        {"/presets/gig.bak", "/presets/gig.bak"},
        {"/live.2024/set", "/live.2024/set.gys"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PresetSavePath(c.chosen), c.written) << c.chosen;
}

TEST(ReplaceFileContentsTest, WritesANewFileWithTheUsualPermissionsAndNothingElse)
{
    TempFolder folder;
    // A new file usually gets 0666 without the umask bits, so 022 gives the 0644 expected below on
    // every machine. The umask belongs to the whole process and is put back right after the call.
    const mode_t mask = umask(022);
    sync_order::Clear();
    // The length is given because the text holds a zero byte: without the 6 the string would end
    // after "GYPR" and the test would miss a write that stops at the zero.
    const auto failure = ReplaceFileContents(folder.File("gig.gys"), std::string("GYPR\0\x01", 6));
    umask(mask);

    EXPECT_FALSE(failure.has_value()) << *failure;
    // With the rename first, a power cut could leave the name on a file whose bytes never reached
    // the disk. Without the second fsync the rename itself could be lost.
    EXPECT_EQ(sync_order::Calls(), (std::vector<std::string>{"fsync", "rename", "fsync"}))
        << "the file reaches the disk before it takes its name, the folder after";
    EXPECT_EQ(Bytes(folder.File("gig.gys")), std::string("GYPR\0\x01", 6));
    EXPECT_EQ(ModeOf(folder.File("gig.gys")), 0644u);
    EXPECT_EQ(folder.Entries(), wxArrayString(1, "gig.gys"));
}

TEST(ReplaceFileContentsTest, ReplacesAFileWholeAndKeepsItsPermissions)
{
    TempFolder folder;
    const wxString path = folder.File("gig.gys");
    // Longer than the new text on purpose: writing 3 bytes over 500 without cutting the file would
    // leave 497 old ones behind.
    Write(path, std::string(500, 'o'));
    // Differs from the 0644 a new file usually gets, so a replacement that took default
    // permissions would show.
    chmod(path.fn_str(), 0640);

    EXPECT_FALSE(ReplaceFileContents(path, "new").has_value());

    EXPECT_EQ(Bytes(path), "new");
    EXPECT_EQ(ModeOf(path), 0640u);
    EXPECT_EQ(folder.Entries(), wxArrayString(1, "gig.gys"));
}

// Each failure names its reason and leaves the folder exactly as it was: the
// old file byte for byte and no temporary file behind.
TEST(ReplaceFileContentsTest, AFailedWriteLeavesTheFolderAsItWas)
{
    const std::string oldBytes(64, 'o');
    // The sizes lie on either side of the limit of 1000 set below: the 64 old bytes fit under it
    // and the 4096 new ones cross it, so that write fails.
    const std::string newBytes(4096, 'n');
    const struct {
        const char* what;
        const char* target;  // inside the folder
        const char* reason;
        // Marks the cases that rest on permission bits. Root is not held back by them, so the
        // write would succeed and the case is left out for root.
        bool rootCanWrite;
    } cases[] = {
        {"a folder that does not exist", "missing/gig.gys", "No such file or directory", false},
        {"a folder where the file should be", "taken", "Is a directory", false},
        {"a full disk", "gig.gys", "File too large", false},
        {"a write-protected file", "gig.gys", "write-protected", true},
        {"a new file in a read-only folder", "new.gys", "Permission denied", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.rootCanWrite && geteuid() == 0)
            continue;
        TempFolder folder;
        const wxString oldFile = folder.File("gig.gys");
        Write(oldFile, oldBytes);
        wxMkdir(folder.File("taken"));
        Write(folder.File("taken/inside"), "x");
        // Taken after the same preparation in every case, so it holds both gig.gys and the folder
        // "taken". A stray temporary file or a lost entry makes the later listing differ.
        const wxArrayString before = folder.Entries();
        const std::string what = c.what;
        if (what == "a write-protected file")
            chmod(oldFile.fn_str(), 0444);
        // Entries can still be listed and opened, but none can be added or removed.
        if (what == "a new file in a read-only folder")
            chmod(folder.Path().fn_str(), 0500);

        std::optional<wxString> failure;
        if (what == "a full disk") {
            // Lives only for this block, so the checks below run after the limit object is gone.
            const FileSizeLimit full(1000);
            failure = ReplaceFileContents(folder.File(c.target), newBytes);
        } else {
            failure = ReplaceFileContents(folder.File(c.target), newBytes);
        }

        chmod(folder.Path().fn_str(), 0700);
        ASSERT_TRUE(failure.has_value());
        EXPECT_TRUE(failure->Contains(c.reason)) << *failure;
        EXPECT_EQ(Bytes(oldFile), oldBytes);
        EXPECT_EQ(folder.Entries(), before);
    }
}

// A save through a symbolic link replaces the file it points to, wherever
// that is, and leaves the link a link.
TEST(ReplaceFileContentsTest, ASaveThroughALinkWritesTheFileItPointsTo)
{
    TempFolder folder;
    TempFolder elsewhere;
    // The cases share both folders and run in this order: chain.gys points to link.gys, which the
    // first case made, so the save has to follow two links to reach gig.gys.
    const struct {
        const char* what;
        wxString link;
        // A name without a folder is resolved from the folder of the link, not from the working
        // directory of the test.
        wxString linkTarget;  // as stored in the link
        wxString file;        // the file the save must write
    } cases[] = {
        {"a link beside its file", folder.File("link.gys"), "gig.gys", folder.File("gig.gys")},
        {"a link to another folder", folder.File("far.gys"), elsewhere.File("gig.gys"), elsewhere.File("gig.gys")},
        {"a link to a link", folder.File("chain.gys"), "link.gys", folder.File("gig.gys")},
        {"a link to nowhere", folder.File("new.gys"), "made.gys", folder.File("made.gys")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the old text back, because an earlier case has already written "new" here and would
        // hide a save that did nothing.
        Write(folder.File("gig.gys"), "old");
        chmod(folder.File("gig.gys").fn_str(), 0640);
        Write(elsewhere.File("gig.gys"), "old");
        if (!wxFileName::Exists(c.link, wxFILE_EXISTS_SYMLINK | wxFILE_EXISTS_NO_FOLLOW)) {
            ASSERT_EQ(symlink(c.linkTarget.fn_str(), c.link.fn_str()), 0);
        }

        const auto failure = ReplaceFileContents(c.link, "new");

        ASSERT_FALSE(failure.has_value()) << *failure;
        EXPECT_EQ(Bytes(c.file), "new");
        struct stat status {};
        // lstat looks at the link itself; stat would follow it and report a regular file even when
        // the link is intact.
        ASSERT_EQ(lstat(c.link.fn_str(), &status), 0);
        EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link stays a link";
        // Only this file was given 0640. The one in the other folder and the newly made one have
        // whatever the umask left them.
        if (c.file == folder.File("gig.gys")) {
            EXPECT_EQ(ModeOf(c.file), 0640u);
        }
        // The links and made.gys add entries from case to case, so leftovers are looked for by
        // their prefix and not by comparing whole listings.
        for (const wxString& entry : folder.Entries())
            EXPECT_FALSE(entry.StartsWith(kReplaceTemporaryPrefix)) << entry;
    }
}

// Runs `save` as a user other than the folder's owner, for whom the folder
// takes no new file but the file is writable; returns its exit code. Root
// may write into any folder, so root runs it in a child as nobody.
int AsUserWithoutTheFolder(TempFolder& folder, const wxString& file, const std::function<int()>& save)
{
    if (geteuid() != 0) {
        // The owner can still enter the folder and write the existing file, but a temporary file
        // cannot be made beside it.
        chmod(folder.Path().fn_str(), 0500);
        const int result = save();
        chmod(folder.Path().fn_str(), 0700);
        return result;
    }
    // mkdtemp gives 0700, which would keep another user out altogether. With 0755 that user can
    // reach the file but add nothing, and 0666 on the file lets it be written.
    chmod(folder.Path().fn_str(), 0755);
    chmod(file.fn_str(), 0666);
    const pid_t child = fork();
    if (child == 0) {
        // The group has to change first, since the process may no longer change it once it has
        // given up root. Code 99 keeps a failed switch apart from the 0 and 1 that the saves
        // return.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(99);
        // Ends the child without running destructors or exit handlers, so it neither removes the
        // folder the parent still checks nor goes on with the remaining tests.
        _exit(save());
    }
    int status = 0;
    waitpid(child, &status, 0);
    // 98 stands for a child that was ended by a signal; like 99 it fails the caller's check for 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

// A writable file in a folder that refuses a temporary file is written in
// place without a word; a write that fails there puts the old bytes back.
TEST(ReplaceFileContentsTest, AWritableFileInAReadOnlyFolderIsOverwrittenInPlace)
{
    const std::string oldBytes(64, 'o');
    const std::string newBytes(4096, 'n');
    for (const bool diskFull : {false, true}) {
        SCOPED_TRACE(diskFull ? "the disk fills up" : "the write succeeds");
        TempFolder folder;
        const wxString file = folder.File("gig.gys");
        Write(file, oldBytes);

        // Returns 0 when the outcome is the expected one, a failure with the right reason
        // included. An exit code is all that comes back from a child, so a gtest check made in
        // there would be lost.
        const int result = AsUserWithoutTheFolder(folder, file, [&] {
            if (!diskFull)
                return ReplaceFileContents(file, newBytes).has_value() ? 1 : 0;
            // Made inside the lambda so that it holds in the process that saves, which for root is
            // the child.
            const FileSizeLimit full(1000);
            const auto failure = ReplaceFileContents(file, newBytes);
            return failure && failure->Contains("File too large") ? 0 : 1;
        });

        EXPECT_EQ(result, 0);
        // The 64 old bytes fit under the limit of 1000, so they can be put back while it still
        // holds.
        EXPECT_EQ(Bytes(file), diskFull ? oldBytes : newBytes);
        EXPECT_EQ(folder.Entries(), wxArrayString(1, "gig.gys"));
    }
}

TEST(ReplaceFileContentsTest, ANameWithoutANarrowFormIsRefused)
{
    TempFolder folder;
    // Half of a surrogate pair on its own is not a character and has no UTF-8 form, so the name
    // cannot be turned into bytes for the system.
    const wxString name = folder.File("gig") + wxUniChar(0xD800) + ".gys";
    const auto failure = ReplaceFileContents(name, "new");
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->Contains("character set")) << *failure;
    EXPECT_TRUE(folder.Entries().empty());
}

// The chain of choices, each case removing the file the one before found.
TEST(ChooseDefaultPresetTest, TakesTheRecentFileThenTheDefaultThenTheFirstPresetInTheFolder)
{
    TempFolder folder;
    const wxString recent = folder.File("recent/gig.gys");
    wxMkdir(folder.File("recent"));
    // b.gys is written before a.gys, so taking a.gys later follows from the names and not from the
    // order of creation.
    for (const wxString& path : {recent, folder.File("three axis basic.gys"), folder.File("b.gys"),
                                 folder.File("a.gys"), folder.File("notes.txt")})
        Write(path, "GYPR");
    // A folder whose name ends like a preset; it must never be chosen.
    wxMkdir(folder.File("folder.gys"));

    const auto choose = [&](const wxString& firstRecent) {
        return ChooseDefaultPreset(firstRecent, folder.Path(), "three axis basic.gys");
    };
    EXPECT_EQ(choose(recent), recent);
    EXPECT_EQ(choose(""), folder.File("three axis basic.gys"));
    wxRemoveFile(recent);
    EXPECT_EQ(choose(recent), folder.File("three axis basic.gys"));
    wxRemoveFile(folder.File("three axis basic.gys"));
    EXPECT_EQ(choose(recent), folder.File("a.gys"));
    wxRemoveFile(folder.File("a.gys"));
    wxRemoveFile(folder.File("b.gys"));
    // What is left is notes.txt and two folders, one of them named folder.gys, and none of these
    // is a preset file.
    EXPECT_EQ(choose(recent), wxString());
    EXPECT_EQ(ChooseDefaultPreset(recent, folder.File("gone"), "three axis basic.gys"), wxString());
}

} // namespace

namespace {

using Recent = std::vector<wxString>;

Recent RecentFiles(const PresetDocument& document)
{
    Recent files;
    for (std::size_t i = 0; i < document.RecentFiles().GetCount(); ++i)
        files.push_back(document.RecentFiles().GetHistoryFile(i));
    return files;
}

// The document of a window, keeping the recent files the way the window does.
struct DocumentFixture {
    DocumentFixture()
    {
        // The callback holds a pointer to this fixture, so the fixture has to stay where it was
        // made. The list is rebuilt on each call and the count goes up even if the list is the
        // same.
        document.OnRecentFilesChanged([this](wxFileHistory& files) {
            ++recentFilesKept;
            kept.clear();
            for (std::size_t i = 0; i < files.GetCount(); ++i)
                kept.push_back(files.GetHistoryFile(i));
        });
    }

    PresetDocument document{wxID_FILE1};
    int recentFilesKept = 0;
    Recent kept;
};

TEST(PresetDocumentTest, SaveAsWritesTheFileThenLoadReadsItBackUnchanged)
{
    TempFolder folder;
    DocumentFixture fixture;
    PresetDocument& document = fixture.document;
    EXPECT_FALSE(document.IsModified());
    document.GetPreset().GetProcess(2)->SetSmooth(9);
    // An edit takes two steps: the module is changed through GetPreset, then recorded here so that
    // the document counts it.
    document.RecordModuleEdit({ModuleList::Process, 2}, false);
    EXPECT_TRUE(document.IsModified());

    const WindowLayout layout = MakeNewPresetLayout();
    EXPECT_EQ(document.SaveAs(folder.File("live"), layout), std::nullopt);
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(document.FileName(), "live");
    EXPECT_EQ(document.FullPath(), folder.File("live.gys"));
    EXPECT_EQ(Bytes(folder.File("live.gys")), PresetFileBytes(document.GetPreset(), layout));
    EXPECT_EQ(fixture.kept, Recent{folder.File("live.gys")});

    // A second document, so that the 9 read below can only have come from the file.
    PresetDocument other(wxID_FILE1);
    const PresetDocument::Loaded loaded = other.Load(folder.File("live.gys"));
    EXPECT_EQ(loaded.fault, std::nullopt);
    ASSERT_TRUE(loaded.layout.has_value());
    EXPECT_EQ(other.GetPreset().GetProcess(2)->GetSmooth(), 9);
    EXPECT_FALSE(other.IsModified());
    EXPECT_FALSE(other.CanUndo()) << "a loaded preset starts a new history";
    EXPECT_EQ(other.FileName(), "live");
}

// A file that fails changes nothing: not the preset, its history, its name
// or the recent files. A write that fails keeps the edit marked.
TEST(PresetDocumentTest, AFileThatFailsChangesNothing)
{
    TempFolder folder;
    DocumentFixture fixture;
    PresetDocument& document = fixture.document;
    document.GetPreset().GetMidi(1)->SetChannel(4);
    document.RecordModuleEdit({ModuleList::Midi, 1}, false);
    // A copy taken after the edit, so the comparison below notices both a preset replaced by a
    // failed load and an edit that was lost.
    const Preset edited = document.GetPreset();
    Write(folder.File("damaged.gys"), "GYPR damaged");

    EXPECT_TRUE(document.Load(folder.File("damaged.gys")).fault.has_value());
    EXPECT_TRUE(document.Load(folder.File("missing.gys")).fault.has_value());
    EXPECT_TRUE(document.SaveAs(folder.File("no/such/folder/x.gys"), MakeNewPresetLayout()).has_value());

    EXPECT_EQ(document.GetPreset(), edited);
    EXPECT_TRUE(document.IsModified());
    EXPECT_TRUE(document.CanUndo());
    EXPECT_EQ(document.FileName(), "");
    EXPECT_EQ(fixture.recentFilesKept, 0);
}

// Undo and redo tell which modules changed; back at the saved state the
// preset is the saved one again. Taking modules from elsewhere is one step.
TEST(PresetDocumentTest, UndoRedoAndTakenModulesNameTheModulesTheyChanged)
{
    PresetDocument document(wxID_FILE1);
    document.GetPreset().GetMidi(3)->SetChannel(7);
    document.RecordModuleEdit({ModuleList::Midi, 3}, false);
    // Module indexes start at 0 and the names shown at 1, so index 3 reads as MIDI 4.
    EXPECT_EQ(document.UndoName(), "MIDI 4 Channel");

    EXPECT_EQ(document.Undo(), (std::vector<ModuleRef>{{ModuleList::Midi, 3}}));
    EXPECT_EQ(document.GetPreset().GetMidi(3)->GetChannel(), 0);
    // The state of a new document counts as saved, although no file was ever written.
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(document.Redo(), (std::vector<ModuleRef>{{ModuleList::Midi, 3}}));
    EXPECT_TRUE(document.IsModified());

    // Starts as a copy of the document's preset, so only process 0 and MIDI 9 differ. MIDI 3 has
    // channel 7 in both and must not be named.
    Preset received = document.GetPreset();
    received.GetProcess(0)->SetSmooth(3);
    received.GetMidi(9)->SetChannel(2);
    EXPECT_EQ(document.TakeModules(received, "Receiver's Preset"),
              (std::vector<ModuleRef>{{ModuleList::Process, 0}, {ModuleList::Midi, 9}}));
    EXPECT_EQ(document.UndoName(), "Receiver's Preset");
    document.Undo();
    EXPECT_EQ(document.GetPreset().GetProcess(0)->GetSmooth(), MakeNewPreset().GetProcess(0)->GetSmooth());
    EXPECT_EQ(document.GetPreset().GetMidi(3)->GetChannel(), 7) << "only the taken step was undone";
}

TEST(PresetDocumentTest, RecentFilesAreKeptWheneverTheyChange)
{
    DocumentFixture fixture;
    fixture.document.AddRecentFile("/a.gys");
    fixture.document.AddRecentFile("/b.gys");
    fixture.document.ForgetRecentFile("/a.gys");
    fixture.document.ForgetRecentFile("/never.gys");
    EXPECT_EQ(RecentFiles(fixture.document), Recent{"/b.gys"});
    EXPECT_EQ(fixture.kept, Recent{"/b.gys"});
    // Two additions and one removal make three calls; forgetting /never.gys adds none.
    EXPECT_EQ(fixture.recentFilesKept, 3) << "a file that was not listed changes nothing";
}

} // namespace
