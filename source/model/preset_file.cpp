#include "preset_file.h"

void WritePresetFile(std::ostream& out, const PresetFile& file)
{
    file.preset.WriteStream(out);
    if (file.layout)
        WriteWindowLayout(out, *file.layout);
}

bool ReadPresetFile(std::istream& in, PresetFile& file)
{
    file.layout.reset();
    if (file.preset.ReadStream(in) != 1)
        return false;
    WindowLayout layout;
    if (ReadWindowLayout(in, layout))
        file.layout = layout;
    return true;
}
