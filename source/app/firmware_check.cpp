/*
 * Compares major first, then minor: 1.9 is older than 2.0.
 */
#include "firmware_check.h"

bool IsFirmwareOutdated(int major, int minor, int availableMajor, int availableMinor)
{
    if (major == 0)
        return false;
    return major < availableMajor || (major == availableMajor && minor < availableMinor);
}
