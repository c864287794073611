// The value and geometry of a rotary knob, free of any window: value range,
// snapping, wrapping, the pointer angle and the value under a click.
//
// Angles are in degrees, counter-clockwise from the positive x axis with y
// pointing up on screen. The minimum sits at the start angle and the values
// run clockwise over the span angle; the maximum stops one step short of the
// end of the sweep, so the value arc never closes on itself.
#pragma once

#include <cstdint>

struct wxkdPixel
{
    int x;
    int y;
};

class wxkdKnobModel
{
public:
    // A maximum below the minimum is raised to it; zero steps mean one snap
    // position per value. The initial value is set absolutely, without snap.
    wxkdKnobModel(int min, int max, std::uint32_t steps, double startAngle,
                  double spanAngle, int value, bool wrapAround);

    // Sets the value. With snap, a relative v counts steps and the result is
    // moved to the nearest snap position; without snap, a relative v is added
    // as it is. Leaving the range stops at the end reached, or jumps to the
    // other end when wrapping is on.
    void SetValue(int v, bool relative, bool snap);

    int GetValue() const { return m_value; }
    int GetMin() const { return m_min; }
    int GetMax() const { return m_max; }
    bool GetWrapAround() const { return m_wrapAround; }
    double GetStartAngle() const { return m_startAngle; }
    double GetSpanAngle() const { return m_spanAngle; }

    // Size of one snap step: at least 1.
    int GetStep() const;

    // Pointer angle of the current value (or of any value), in degrees.
    double PointerAngle() const { return AngleOf(m_value); }
    double AngleOf(int value) const;

    // The end of a line of `length` pixels drawn from the centre (cx, cy)
    // along the pointer angle, on screen (y down). The whole coordinate is
    // truncated, not the offset, so ends left of or above the centre do not
    // come out a pixel short.
    wxkdPixel PointerEnd(int cx, int cy, int length) const;

    // Where the value arc begins, in degrees: the pointer angle moved just
    // below the start angle when they meet, so the arc never vanishes, and
    // brought to at most the start angle.
    double ValueArcStart() const;

    // The filmstrip frame (0 to 359) showing the pointer angle: its whole
    // degrees brought into 0 to 359.
    int FilmstripFrame() const;

    // The value a left click at (x, y) asks for, in a client area of the given
    // size. A click in the dead zone below the knob goes to the nearer end.
    int ValueAtPoint(int x, int y, int width, int height) const;

private:
    int m_min;
    int m_max;
    std::uint32_t m_steps;
    int m_value;
    bool m_wrapAround;
    double m_startAngle;
    double m_spanAngle;
};
