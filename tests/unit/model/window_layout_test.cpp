/*
 * Checks the window layout block that follows the preset record in a file: its bytes, its reading
 * and its effect on the main window. Blocks are read from hex text into a WindowLayout, which is
 * then either written again and compared or applied to a recording target. The last test puts
 * record and block on one stream, where the block may be missing but the record may not.
 */
#include "hex_bytes.h"
#include "new_preset.h"
#include "preset_file.h"
#include "window_layout.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

// Six bytes of tag and version and the section count 03, then a section each for axis, Process and
// MIDI panels. A section is a monitor byte, a panel count and one byte per panel, so the sizes are
// 7 + 5 + 8 + 12 = 32.
const char* const kNewPresetLayout =
    "53 59 53 54 00 01 03  01 03 01 01 01  01 06 01 00 00 00 00 00"
    "  01 0A 01 00 01 00 00 00 00 00 00 00";

// Records what the layout asks of the main window, as the editor's 3/6/10 panels.
class RecordingTarget : public WindowLayoutTarget {
public:
    // One string for all calls, so a comparison checks their order as well as their values.
    std::string calls;

    std::size_t PanelCount(PanelKind kind) const override
    {
        // Indexed by the value of the kind, so the kinds must stay numbered 0 to 2 in this order.
        const std::size_t counts[] = {3, 6, 10};
        return counts[static_cast<int>(kind)];
    }
    void SetMonitorState(PanelKind kind, int on) override
    {
        calls += "monitor" + std::to_string(static_cast<int>(kind)) + "=" + std::to_string(on) + " ";
    }
    // Panel 0 of kind 1 gives "1.0+" when expanded and "1.0-" when not.
    void SetPanelExpanded(PanelKind kind, std::size_t index, bool expanded) override
    {
        calls += std::to_string(static_cast<int>(kind)) + "." + std::to_string(index)
            + (expanded ? "+ " : "- ");
    }
    // Adds no space after it, so the expected strings match only if this is the last call.
    void Relayout() override { calls += "relayout"; }
};

std::string Written(const WindowLayout& layout)
{
    std::ostringstream out;
    WriteWindowLayout(out, layout);
    return out.str();
}

TEST(WindowLayout, NewPresetLayoutIs32Bytes)
{
    const std::string bytes = Written(MakeNewPresetLayout());
    EXPECT_EQ(ToHex(bytes), ToHex(Hex(kNewPresetLayout)));
    EXPECT_EQ(bytes.size(), 32u);
}

TEST(WindowLayout, ReadsAndAppliesWhatTheEditorHas)
{
    struct Case { const char* label; std::string block; std::string calls; };
    // Axis panels get a monitor call but no expand calls, even where the block stores bytes for
    // them. In the second case the bytes 07 07 belong to panels 6 and 7, which the target lacks;
    // they must still be consumed, or the MIDI section would start at the wrong byte. The 05 in
    // the MIDI section shows that any nonzero byte tried here means expanded.
    const Case cases[] = {
        {"new preset layout", Hex(kNewPresetLayout),
         "monitor0=1 monitor1=1 1.0+ 1.1- 1.2- 1.3- 1.4- 1.5- monitor2=1 2.0+ 2.1- 2.2+ 2.3- "
         "2.4- 2.5- 2.6- 2.7- 2.8- 2.9- relayout"},
        {"eight Process panels: two skipped, MIDI section read in place",
         Hex("53 59 53 54 00 01 03 00 01 00  00 08 00 01 00 01 00 01 07 07  01 02 00 05"),
         "monitor0=0 monitor1=0 1.0- 1.1+ 1.2- 1.3+ 1.4- 1.5+ monitor2=1 2.0- 2.1+ relayout"},
        {"fewer panels than the editor, other sections empty",
         Hex("53 59 53 54 00 07 03 00 00  01 01 05  00 00"),
         "monitor0=0 monitor1=1 1.0+ monitor2=0 relayout"},
        {"section count 2 applies nothing", Hex("53 59 53 54 00 01 02 01 03"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::istringstream in(c.block);
        WindowLayout layout;
        ASSERT_TRUE(ReadWindowLayout(in, layout));
        RecordingTarget target;
        ApplyWindowLayout(layout, target);
        EXPECT_EQ(target.calls, c.calls);
    }
}

TEST(WindowLayout, MissingOrCutBlockIsReportedAndChangesNothing)
{
    const std::string good = Hex(kNewPresetLayout);
    // The cuts fall before the section count (6), exactly between the Process and MIDI sections
    // (20) and one byte before the end (31). Version 00 00 is refused although its sections are
    // whole.
    const std::string cases[] = {
        "",
        Hex("53 59 53 55 00 01 03"),
        Hex("53 59 53 54 00 00 03 01 00 01 00 01 00"),
        good.substr(0, 6),
        good.substr(0, 20),
        good.substr(0, 31),
    };
    for (const std::string& block : cases) {
        // Starts from a recognisable layout, so a reader that fills its target before it knows the
        // block is whole would be caught.
        const WindowLayout before = MakeWindowLayout(0, 1, {1}, {0});
        WindowLayout layout = before;
        std::istringstream in(block);
        EXPECT_FALSE(ReadWindowLayout(in, layout)) << ToHex(block);
        EXPECT_EQ(layout, before) << ToHex(block);
    }
}

// Values the editor has no use for must survive a load and save: section count 5, monitor byte 02,
// panel bytes of 07 and two Process panels too many. The version is stored high byte first, so 01
// 02 reads as 0x0102.
TEST(WindowLayout, KeepsEveryStoredValueForRewriting)
{
    const std::string block = Hex("53 59 53 54 01 02 05 02 01 07  01 08 00 01 00 01 00 01 07 07  01 00");
    std::istringstream in(block);
    WindowLayout layout;
    ASSERT_TRUE(ReadWindowLayout(in, layout));
    EXPECT_EQ(layout.version, 0x0102);
    EXPECT_EQ(layout.Section(PanelKind::Process).panels.size(), 8u);
    EXPECT_EQ(ToHex(Written(layout)), ToHex(block));
}

TEST(WindowLayout, PresetFileIsRecordThenBlockOnOneStream)
{
    std::ostringstream out;
    MakeNewPreset().WriteStream(out);
    const std::string recordOnly = out.str();
    WriteWindowLayout(out, MakeNewPresetLayout());
    const std::string whole = out.str();
    EXPECT_EQ(ToHex(whole.substr(recordOnly.size())), ToHex(Hex(kNewPresetLayout)));

    for (const std::string& bytes : {whole, recordOnly}) {
        std::istringstream in(bytes);
        PresetFile file;
        // Filled beforehand, so the reader must itself empty the layout when the stream ends after
        // the record.
        file.layout = WindowLayout();
        ASSERT_TRUE(ReadPresetFile(in, file));
        EXPECT_EQ(file.preset, MakeNewPreset());
        EXPECT_EQ(file.layout.has_value(), bytes == whole);
        if (file.layout) {
            EXPECT_EQ(*file.layout, MakeNewPresetLayout());
        }
    }
    // The second version byte is wrong, so the record fails and no layout may be reported either.
    std::istringstream damaged("GYPR\x01\x01");
    PresetFile file;
    EXPECT_FALSE(ReadPresetFile(damaged, file));
    EXPECT_FALSE(file.layout.has_value());
}

} // namespace
