// Whether a receiver's firmware is older than the newest one the editor knows.
#pragma once

// A receiver that has not reported a version (major 0) is never outdated.
bool IsFirmwareOutdated(int major, int minor, int availableMajor, int availableMinor);
