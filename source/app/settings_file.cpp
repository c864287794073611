#include "settings_file.h"

#include "file_replace.h"

#include <wx/convauto.h>
#include <wx/filename.h>

#include <filesystem>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

namespace {

struct FileText {
    std::string text;
    bool readable = true;
};

// A missing file reads as empty; one that cannot be read, or is larger than
// any the editor writes, as unreadable. The file is read as far as it goes,
// a piece at a time: a buffer as large as the limit, zeroed at every start,
// cost more than reading the few hundred bytes of a real settings file.
FileText ReadSettingsText(const wxString& fileName)
{
    const std::string path(fileName.fn_str());
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return {};
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return {std::string(), false};
    std::string text;
    char piece[16384];
    while (text.size() <= kMaxSettingsFileBytes && in.read(piece, sizeof piece).gcount() > 0)
        text.append(piece, static_cast<std::size_t>(in.gcount()));
    if (in.bad() || text.size() > kMaxSettingsFileBytes)
        return {std::string(), false};
    return {text, true};
}

// The entries of one group of `config`, as full key and raw value. A name
// with a slash in it cannot be read or written by its key: it is no setting.
void CollectGroupEntries(wxFileConfig& config, const wxString& group,
                         std::vector<std::pair<wxString, wxString>>& entries)
{
    config.SetPath(group);
    const wxString prefix = group == "/" ? wxString("/") : group + "/";
    wxString name;
    long index = 0;
    for (bool more = config.GetFirstEntry(name, index); more; more = config.GetNextEntry(name, index))
        if (!name.Contains("/"))
            entries.emplace_back(prefix + name, config.Read(name, wxString()));
}

// The entries at the top and in the top-level groups: the only places the
// editor keeps a setting. Deeper groups come from a header with a slash in
// its name, which the editor never writes.
std::vector<std::pair<wxString, wxString>> CollectSettingEntries(wxFileConfig& config)
{
    std::vector<std::pair<wxString, wxString>> entries;
    CollectGroupEntries(config, "/", entries);
    std::vector<wxString> groups;
    wxString name;
    long index = 0;
    for (bool more = config.GetFirstGroup(name, index); more; more = config.GetNextGroup(name, index))
        groups.push_back("/" + name);
    for (const wxString& group : groups)
        CollectGroupEntries(config, group, entries);
    config.SetPath("/");
    return entries;
}

bool HasNestedGroup(wxFileConfig& config)
{
    const wxString path = config.GetPath();
    config.SetPath("/");
    const bool nested = config.GetNumberOfGroups(true) > config.GetNumberOfGroups(false);
    config.SetPath(path);
    return nested;
}

// An entry marked immutable ("!name=") could not be changed by the editor's
// writes, which the toolkit would then ignore with a complaint.
bool HasImmutableEntry(const std::string& text)
{
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t first = text.find_first_not_of(" \t", start);
        if (first != std::string::npos && text[first] == '!')
            return true;
        const std::size_t end = text.find('\n', start);
        start = end == std::string::npos ? text.size() : end + 1;
    }
    return false;
}

} // namespace

namespace settings_detail {

namespace {

std::size_t assertionCount = 0;

void CountAssertion(const wxString&, int, const wxString&, const wxString&, const wxString&)
{
    ++assertionCount;
}

} // namespace

AssertionCounter::AssertionCounter()
    : m_previous(wxSetAssertHandler(CountAssertion)),
      m_countBefore(assertionCount)
{
}

AssertionCounter::~AssertionCounter()
{
    wxSetAssertHandler(m_previous);
}

std::size_t AssertionCounter::Count() const
{
    return assertionCount - m_countBefore;
}

void ComplaintCounter::DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&)
{
    if (level <= wxLOG_Warning)
        ++m_count;
}

ParseSource::ParseSource(const std::string& text)
    : m_text(text),
      m_stream(m_text.data(), m_text.size()),
      m_assertions(std::make_unique<AssertionCounter>()),
      m_previousTarget(wxLog::SetActiveTarget(&m_complaints)),
      // A caller's wxLogNull must not hide the complaints from the counter.
      m_wasLogging(wxLog::EnableLogging(true))
{
}

std::size_t ParseSource::EndParse()
{
    wxLog::EnableLogging(m_wasLogging);
    wxLog::SetActiveTarget(m_previousTarget);
    const std::size_t assertions = m_assertions->Count();
    m_assertions.reset();
    return m_complaints.Count() + assertions;
}

} // namespace settings_detail

SettingsFile::SettingsFile(const wxString& fileName, const std::string& text, bool readable)
    : ParseSource(text),
      wxFileConfig(m_stream, wxConvAuto()),
      m_fileName(fileName)
{
    m_damaged = EndParse() != 0 || !readable || HasNestedGroup(*this) || HasImmutableEntry(text);
    DisableAutoSave();
    // A damaged file is replaced at the next write even when no value changes.
    if (m_damaged)
        DropUnreadableLines();
    else
        m_written = Text();
    m_text.clear();
}

SettingsFile::~SettingsFile()
{
    Flush();
}

bool SettingsFile::Flush(bool)
{
    const std::string text = Text();
    if (text == m_written)
        return true;
    if (ReplaceFileWhole(std::string(m_fileName.fn_str()), text))
        return false;
    m_written = text;
    return true;
}

std::string SettingsFile::Text()
{
    wxMemoryOutputStream out;
    Save(out, wxConvUTF8);
    const wxStreamBuffer& buffer = *out.GetOutputStreamBuffer();
    return std::string(static_cast<const char*>(buffer.GetBufferStart()), buffer.GetIntPosition());
}

// The toolkit keeps the lines it could not parse and would write them back;
// the settings are rebuilt from the entries it could read where the editor
// keeps settings, values as written, and without any immutable mark.
void SettingsFile::DropUnreadableLines()
{
    const settings_detail::AssertionCounter quiet;
    const wxString path = GetPath();
    const bool expanding = IsExpandingEnvVars();
    SetExpandEnvVars(false);
    const std::vector<std::pair<wxString, wxString>> entries = CollectSettingEntries(*this);
    DeleteAll();
    for (const auto& [key, value] : entries)
        Write(key, value);
    SetExpandEnvVars(expanding);
    SetPath(path);
}

std::unique_ptr<SettingsFile> OpenSettingsFile(const wxString& fileName)
{
    const FileText file = ReadSettingsText(fileName);
    return std::make_unique<SettingsFile>(fileName, file.text, file.readable);
}

bool MakeSettingsFolder(const wxString& fileName)
{
    const wxString folder = wxFileName(fileName).GetPath();
    if (folder.empty())
        return true;
    std::error_code error;
    std::filesystem::create_directories(std::string(folder.fn_str()), error);
    return !error;
}

bool KeepDamagedSettingsCopy(const wxString& fileName)
{
    std::error_code error;
    std::filesystem::copy_file(std::string(fileName.fn_str()), std::string((fileName + ".damaged").fn_str()),
                               std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}
