// The settings file "gyusb.ini": a wxFileConfig at the place the start-up
// chose (user_folders.h). Every user opens it, reads or writes, and deletes it
// at once; the file is written when the object goes out of scope (or at
// Flush), and only when a value changed.
//
// The toolkit never writes the file itself: the settings are written whole
// through ReplaceFileWhole, so a crash or a power loss leaves either the old
// file or the new one. A file the toolkit cannot parse is read quietly: what
// can be read is kept, the rest takes its default, and the next write leaves
// the damaged lines out. A file the editor cannot have written counts as
// damaged too: one with a group header that names a group inside a group
// ("[GENERAL/LibraryPath]") or with an entry marked immutable ("!name="),
// which would make the toolkit ignore the editor's writes. Only the entries at
// the top and in the top-level groups are kept from such a file.
#pragma once

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <memory>
#include <optional>
#include <string>

// The largest settings file read; a larger one is taken as damaged. The
// editor's own files hold a few kilobytes.
inline constexpr std::size_t kMaxSettingsFileBytes = 1 << 20;

namespace settings_detail {

// Counts the complaints the toolkit logs while it parses, so that none reaches
// the user as an error box.
class ComplaintCounter : public wxLog {
public:
    std::size_t Count() const { return m_count; }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override;

private:
    std::size_t m_count = 0;
};

// Counts the toolkit's debug assertions instead of showing them: some lines
// of a damaged file trip them inside the parser. Installed for as long as
// the object lives.
class AssertionCounter {
public:
    AssertionCounter();
    ~AssertionCounter();
    AssertionCounter(const AssertionCounter&) = delete;
    AssertionCounter& operator=(const AssertionCounter&) = delete;
    std::size_t Count() const;

private:
    wxAssertHandler_t m_previous;
    std::size_t m_countBefore;
};

// What the parse of a SettingsFile reads from, with the complaints counters
// installed for as long as the parse runs. It is a base class listed before
// wxFileConfig so that both are ready before the toolkit's parse starts.
class ParseSource {
protected:
    explicit ParseSource(const std::string& text);
    // Puts the log target back; returns the number of complaints.
    std::size_t EndParse();

    std::string m_text;
    wxMemoryInputStream m_stream;

private:
    ComplaintCounter m_complaints;
    std::unique_ptr<AssertionCounter> m_assertions;
    wxLog* m_previousTarget;
    bool m_wasLogging;
};

} // namespace settings_detail

class SettingsFile : private settings_detail::ParseSource, public wxFileConfig {
public:
    // `text` is what the file holds (empty for a missing file); `readable` is
    // false when it could not be read whole.
    SettingsFile(const wxString& fileName, const std::string& text, bool readable);
    ~SettingsFile() override;

    // Writes the settings whole when they differ from what the file holds.
    // True when the file holds them now.
    bool Flush(bool currentOnly = false) override;

    // True when the file held lines the toolkit could not read, or could not
    // be read at all.
    bool WasDamaged() const { return m_damaged; }

private:
    std::string Text();
    void DropUnreadableLines();

    wxString m_fileName;
    // What the file holds, as Text() would give it; nothing when unknown.
    std::optional<std::string> m_written;
    bool m_damaged = false;
};

std::unique_ptr<SettingsFile> OpenSettingsFile(const wxString& fileName);

// Creates the folder that is to hold `fileName`, with the folders above it,
// when it is missing. False when it could not be made.
bool MakeSettingsFolder(const wxString& fileName);

// Copies a damaged settings file to `fileName` + ".damaged", replacing an
// older copy. False when the copy could not be made.
bool KeepDamagedSettingsCopy(const wxString& fileName);
