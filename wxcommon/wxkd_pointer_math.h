// Pointer arithmetic shared by the knob and the gauge: both turn a drag into
// one signed step count and a wheel turn into whole notches.
#pragma once

// A drag of (sideways, downwards) pixels as one movement: the sideways part
// when it clearly dominates, otherwise the vertical part with up counting as
// positive. A tie counts as vertical.
inline int wxkdDragDelta(int sideways, int downwards)
{
    const int absSideways = sideways < 0 ? -sideways : sideways;
    const int absDownwards = downwards < 0 ? -downwards : downwards;
    return absSideways > absDownwards ? sideways : -downwards;
}

// Whole wheel notches in one wheel event; a partial notch (a fine-grained
// touchpad scroll) counts as none. A zero delta means no wheel at all.
inline int wxkdWheelNotches(int rotation, int delta)
{
    if (delta == 0 || rotation == 0)
        return 0;
    return rotation / delta;
}

inline int wxkdClamp(long long v, int low, int high)
{
    if (v < low)
        return low;
    if (v > high)
        return high;
    return static_cast<int>(v);
}
