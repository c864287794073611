// A preset file as the editor loads it: the preset record, then the
// window-layout block applied to a window of 3/6/10 panels. Whatever was read
// must be written back to bytes that read the same.
#include "preset.h"
#include "window_layout.h"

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

void CheckRewrite(const Preset& preset, const WindowLayout* layout)
{
    std::ostringstream out;
    preset.WriteStream(out);
    if (layout)
        WriteWindowLayout(out, *layout);
    std::istringstream in(out.str());
    Preset again;
    if (again.ReadStream(in) != 1 || again != preset)
        std::abort();
    WindowLayout layoutAgain;
    if (layout && (!ReadWindowLayout(in, layoutAgain) || layoutAgain != *layout))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    Preset preset;
    if (preset.ReadStream(in) != 1)
        return 0;
    WindowLayout layout;
    const bool hasLayout = ReadWindowLayout(in, layout);
    if (hasLayout) {
        EditorPanels panels;
        ApplyWindowLayout(layout, panels);
    }
    CheckRewrite(preset, hasLayout ? &layout : nullptr);
    return 0;
}
