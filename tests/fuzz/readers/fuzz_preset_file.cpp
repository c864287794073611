// A preset file as the editor loads it: the preset record, then the
// window-layout block applied to a window of 3/6/10 panels. The reader that
// names faults must agree with the plain one and name every fault; whatever
// was read must be written back to bytes that read the same.
#include "preset_file.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>

namespace {

class EditorPanels : public WindowLayoutTarget {
public:
    std::size_t PanelCount(PanelKind kind) const override
    {
        const std::size_t counts[] = {3, 6, 10};
        return counts[static_cast<int>(kind)];
    }
    void SetMonitorState(PanelKind, int) override {}
    void SetPanelExpanded(PanelKind kind, std::size_t index, bool) override
    {
        if (index >= PanelCount(kind))
            std::abort();
    }
    void Relayout() override {}
};

void CheckRewrite(const PresetFile& file)
{
    std::ostringstream out;
    WritePresetFile(out, file);
    std::istringstream in(out.str());
    PresetFile again;
    if (!ReadPresetFile(in, again) || again.preset != file.preset || again.layout != file.layout)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    PresetFile file;
    const auto fault = ReadPresetFileChecked(bytes, file);
    std::istringstream in(bytes);
    PresetFile plain;
    if (ReadPresetFile(in, plain) == fault.has_value() || (fault && fault->empty()))
        std::abort();
    if (fault)
        return 0;
    if (file.layout) {
        EditorPanels panels;
        ApplyWindowLayout(*file.layout, panels);
    }
    CheckRewrite(file);
    return 0;
}
