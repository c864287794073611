/*
 * Checks how a settings file is opened from disk: one within the size limit is read whole, a
 * larger one is reported as damaged, and a missing one simply has no entries. Files of an exact
 * size are written to a temporary folder to test both sides of the limit.
 */
#include "settings_file.h"
#include "wx_temporary_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class TempFolder : public WxTemporaryFolder {
public:
    TempFolder() : WxTemporaryFolder("gy_settings_file") {}
};

// A settings file of exactly `size` bytes: one setting, then a comment that
// fills the rest.
std::string SettingsTextOfSize(std::size_t size)
{
    std::string text = "[GENERAL]\nPresetPath=mine\n#";
    // One byte is left for the final line break. The size must be at least 28, since the text
    // before the filler takes 27 and the subtraction is unsigned.
    text += std::string(size - text.size() - 1, 'x');
    return text + "\n";
}

TEST(SettingsFileTest, IsReadWholeUpToTheLargestSizeAndDamagedBeyondIt)
{
    TempFolder folder;
    const wxString path = folder.Path() + "/gyusb.ini";
    const struct {
        std::size_t size;
        bool damaged;
    } cases[] = {
        {100, false},
        // Spans many pieces of the read.
        {40000, false},
        {kMaxSettingsFileBytes, false},
        {kMaxSettingsFileBytes + 1, true},
    };
    for (const auto& c : cases) {
        {
            // The inner scope closes the stream, so the bytes are on disk before the file is
            // opened for reading.
            std::ofstream out(std::string(path.fn_str()), std::ios::binary | std::ios::trunc);
            out << SettingsTextOfSize(c.size);
        }
        const auto settings = OpenSettingsFile(path);
        EXPECT_EQ(settings->WasDamaged(), c.damaged) << c.size << " bytes";
        if (!c.damaged) {
            EXPECT_EQ(settings->Read("/GENERAL/PresetPath", wxString()), "mine") << c.size << " bytes";
        }
    }
}

TEST(SettingsFileTest, AMissingFileIsEmptyAndUndamaged)
{
    TempFolder folder;
    const auto settings = OpenSettingsFile(folder.Path() + "/gyusb.ini");
    EXPECT_FALSE(settings->WasDamaged());
    EXPECT_FALSE(settings->HasEntry("/GENERAL/PresetPath"));
}

} // namespace
