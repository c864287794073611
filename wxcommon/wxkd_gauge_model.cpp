/*
 * Turns clicks and steps on a bar into changes of two integers, and a value back into a pixel row.
 * ClickAt picks the value that later MoveSelected calls change; DragSteps only computes a step
 * count for them. Both values stay within m_min and m_max.
 */
#include "wxkd_gauge_model.h"

#include "wxkd_pointer_math.h"

#include <cstdlib>

wxkdGaugeModel::wxkdGaugeModel(int min, int max, int value)
    : m_min(min),
      m_max(max < min ? min : max),
      m_value(wxkdClamp(value, m_min, m_max)),
      m_secondValue(m_value)
{
}

void wxkdGaugeModel::SetValue(int v, bool relative, bool keepOrder)
{
    // Added in 64 bits, so a large step cannot overflow before the clamp.
    const long long target = relative ? static_cast<long long>(v) + m_value : v;
    m_value = wxkdClamp(target, m_min, m_max);
    if (keepOrder && m_twoValues && m_value < m_secondValue)
        m_value = m_secondValue;
}

void wxkdGaugeModel::SetSecondValue(int v, bool relative, bool keepOrder)
{
    const long long target = relative ? static_cast<long long>(v) + m_secondValue : v;
    m_secondValue = wxkdClamp(target, m_min, m_max);
    if (keepOrder && m_twoValues && m_secondValue > m_value)
        m_secondValue = m_value;
}

wxkdGaugeModel::Marker wxkdGaugeModel::MoveSelected(int d)
{
    if (m_firstSelected) {
        SetValue(d, true, true);
        return Marker::First;
    }
    SetSecondValue(d, true, true);
    return Marker::Second;
}

wxkdGaugeModel::Marker wxkdGaugeModel::ClickAt(int along, int length)
{
    const double bar = length > 0 ? length : 1;
    // The extra 1 gives each value an equal slice of the bar. For 0 to 99 on 200 pixels, a click
    // at 50 gives 100 * 0.75 = 75; one at 0 gives 100, which the clamp lowers to 99.
    const double range = static_cast<double>(m_max) - m_min + 1;
    const int v = m_min + static_cast<int>(range * (1.0 - along / bar));

    const long long toFirst = std::llabs(static_cast<long long>(v) - m_value);
    const long long toSecond = std::llabs(static_cast<long long>(v) - m_secondValue);
    if (m_twoValues && toFirst >= toSecond) {
        m_firstSelected = false;
        m_secondValue = wxkdClamp(wxkdClamp(v, m_min, m_max), m_min, m_value);
        return Marker::Second;
    }
    m_firstSelected = true;
    SetValue(v, false, true);
    return Marker::First;
}

int wxkdGaugeModel::DragSteps(int dAcross, int dAlong, int length, bool alt) const
{
    if (!alt) {
        const double range = static_cast<double>(m_max) - m_min;
        // The scale never drops below 1: a range of 1000 on 100 pixels moves 10 per pixel, a range
        // of 50 still moves 1.
        double scale = 1.0;
        if (range > 0 && length > 0 && range / length > 1.0)
            scale = range / length;
        dAcross = static_cast<int>(dAcross * scale);
        dAlong = static_cast<int>(dAlong * scale);
    }
    return wxkdDragDelta(dAcross, dAlong);
}

int wxkdGaugeModel::BarY(int value, int barHeight) const
{
    const double range = static_cast<double>(m_max) - m_min + 1;
    const int y = static_cast<int>((1.0 - (static_cast<double>(value) - m_min) / range) * barHeight);
    if (y < 0)
        return 0;
    // The minimum of a range 0 to 99 on 200 pixels computes to row 200, one past the end, and
    // becomes 199.
    if (y >= barHeight)
        return barHeight - 1;
    return y;
}

wxkdGaugeModel::BarPoint wxkdGaugeModel::ToBar(int x, int y, int width, int height, bool horizontal)
{
    // The right end is the maximum: on a bar 100 x 20, pixel (30, 5) is 15 across and 70 along.
    if (horizontal)
        return {height - y, width - x, width};
    return {x, y, height};
}

unsigned char wxkdGaugeModel::GreyLevel(unsigned char red, unsigned char green, unsigned char blue)
{
    return static_cast<unsigned char>((red + green + blue) / 3);
}
