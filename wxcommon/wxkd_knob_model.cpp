/*
 * Maps between a bounded integer value and angles on a dial. SetValue() keeps the value within
 * m_min and m_max, and the pointer, arc and frame functions derive their angle from it through
 * AngleOf(). ValueAtPoint() goes the other way and only returns a value, which the caller passes
 * to SetValue().
 */
#include "wxkd_knob_model.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265;
constexpr double kTwoPi = 6.2831853;

}

wxkdKnobModel::wxkdKnobModel(int min, int max, std::uint32_t steps, double startAngle,
                             double spanAngle, int value, bool wrapAround)
    : m_min(min),
      m_max(max < min ? min : max),
      m_steps(steps),
      m_value(min),
      m_wrapAround(wrapAround),
      m_startAngle(startAngle),
      m_spanAngle(spanAngle)
{
    if (m_steps == 0)
        m_steps = static_cast<std::uint32_t>(static_cast<long long>(m_max) - m_min + 1);
    SetValue(value, false, false);
}

wxkdPixel wxkdKnobModel::PointerEnd(int cx, int cy, int length) const
{
    const double a = PointerAngle() * kPi / 180.0;
    return {static_cast<int>(cx + length * std::cos(a)), static_cast<int>(cy - length * std::sin(a))};
}

int wxkdKnobModel::GetStep() const
{
    const double span = static_cast<double>(m_max) - m_min + 1;
    // With 0 to 127 in 10 steps, 128 / 10 + 0.5 = 13.3 gives a step of 13.
    const int step = static_cast<int>(span / m_steps + 0.5);
    return step > 1 ? step : 1;
}

void wxkdKnobModel::SetValue(int v, bool relative, bool snap)
{
    long long target = v;
    if (snap) {
        const int step = GetStep();
        if (relative)
            target = target * step + m_value;
        // With step 13 and minimum 0, one step up from 20 is 33, and 33 / 13 + 0.5 = 3.04 gives
        // 39. A target of 125 becomes 130, which the range check below cuts to 127 unless wrapping
        // is on.
        if (step >= 2)
            target = m_min + step * static_cast<long long>(
                static_cast<double>(target - m_min) / step + 0.5);
    } else if (relative) {
        target += m_value;
    }

    if (target > m_max)
        m_value = m_wrapAround ? m_min : m_max;
    else if (target < m_min)
        m_value = m_wrapAround ? m_max : m_min;
    else
        m_value = static_cast<int>(target);
}

double wxkdKnobModel::AngleOf(int value) const
{
    const double range = static_cast<double>(m_max) - m_min + 1;
    return m_startAngle - m_spanAngle * (static_cast<double>(value) - m_min) / range;
}

double wxkdKnobModel::ValueArcStart() const
{
    double p = PointerAngle();
    while (std::fabs(p - m_startAngle) < 0.1)
        p -= 0.1;
    while (p > m_startAngle)
        p -= 360.0;
    return p;
}

int wxkdKnobModel::FilmstripFrame() const
{
    const double degrees = std::fmod(PointerAngle(), 360.0);
    const int frame = static_cast<int>(std::floor(degrees < 0 ? degrees + 360.0 : degrees));
    // A tiny negative angle plus 360.0 can round to exactly 360, which becomes frame 0 here.
    return frame % 360;
}

int wxkdKnobModel::ValueAtPoint(int x, int y, int width, int height) const
{
    double a = std::atan2(static_cast<double>(height / 2 - y), static_cast<double>(x - width / 2));
    if (a < 0)
        a += kTwoPi;
    const double d = a / kPi * 180.0;

    // Clockwise distance from the start angle to the click. With start 225, span 270 and values 0
    // to 127, a click at 0 degrees gives r = 225, f = 0.83 and value 105; at 300 degrees r = 285
    // is past the sweep but nearer its end, so the maximum is taken.
    double r = m_startAngle - d;
    if (m_startAngle <= d)
        r += 360.0;

    double f;
    if (r <= m_spanAngle)
        f = r / m_spanAngle;
    else
        f = (r - m_spanAngle < (360.0 - m_spanAngle) * 0.5) ? 1.0 : 0.0;

    return m_min + static_cast<int>((static_cast<double>(m_max) - m_min) * f);
}
