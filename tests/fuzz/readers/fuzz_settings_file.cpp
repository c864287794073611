// Any bytes as the settings file, read as the editor reads it. Reading never
// complains aloud, every key the editor reads gives a value, and the text a
// damaged file is rewritten with reads back without a complaint and with the
// same entries.
#include "settings_file.h"

#include <wx/init.h>
#include <wx/sstream.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// A folder that does not exist: a damaged file's rewrite fails at once and
// nothing is written while fuzzing.
const wxString kUnwritablePath = "/nonexistent-gyusb-fuzz/gyusb.ini";

std::map<wxString, wxString> Entries(wxFileConfig& config)
{
    std::map<wxString, wxString> entries;
    config.SetExpandEnvVars(false);
    wxString group;
    long groupIndex = 0;
    for (bool more = config.GetFirstGroup(group, groupIndex); more; more = config.GetNextGroup(group, groupIndex)) {
        config.SetPath("/" + group);
        wxString name;
        long index = 0;
        for (bool entry = config.GetFirstEntry(name, index); entry; entry = config.GetNextEntry(name, index))
            entries[group + "/" + name] = config.Read(name, wxString());
        config.SetPath("/");
    }
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static wxInitializer toolkit;
    const std::string text(reinterpret_cast<const char*>(data), size);
    SettingsFile settings(kUnwritablePath, text, true);
    wxString value;
    long number = 0;
    for (const char* key : {"/GENERAL/LibraryPath", "/GENERAL/PresetPath", "/GENERAL/WebUpdateURL", "/file1"})
        settings.Read(key, &value, "default");
    settings.Read("/GENERAL/AutoFirmwareCheck", &number, 1);
    settings.Read("/GENERAL/Developer", &number, 0);

    wxStringOutputStream rewritten;
    settings.Save(rewritten, wxConvUTF8);
    const std::string rewrittenText(rewritten.GetString().utf8_str());
    SettingsFile reread(kUnwritablePath, rewrittenText, true);
    Check(!reread.WasDamaged());
    Check(Entries(reread) == Entries(settings));
    return 0;
}
