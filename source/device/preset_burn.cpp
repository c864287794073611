/*
 * Builds the burn data: slot 2 with a.xml gives byte 2, then "Slot 2, a.xml".
 */
#include "preset_burn.h"

ReportBytes BurnPresetData(int slot, const std::string& presetFileName)
{
    ReportBytes data{static_cast<unsigned char>(slot)};
    const std::string label = "Slot " + std::to_string(slot) + ", " + presetFileName;
    data.insert(data.end(), label.begin(), label.end());
    return data;
}
