// The value and geometry of a bar gauge, free of any window: one value, or a
// band between a first (upper) and a second (lower) value, the bar position of
// a value, the value under a click and how far a drag moves.
//
// Bar coordinates: "along" runs from the maximum end (0) to the minimum end
// (the bar length), "across" is the other axis. A vertical bar fills from the
// bottom, a horizontal one from the left.
#pragma once

class wxkdGaugeModel
{
public:
    enum class Marker { First, Second };

    struct BarPoint
    {
        int across;
        int along;
        int length;
    };

    // A maximum below the minimum is raised to it; both values start at the
    // initial value clamped into the range.
    wxkdGaugeModel(int min, int max, int value);

    // v (plus the current value when relative), clamped into the range, becomes
    // the first value; with keepOrder in two-value mode it is then raised to the
    // second value.
    void SetValue(int v, bool relative, bool keepOrder);
    // The same for the second value, which is lowered to the first.
    void SetSecondValue(int v, bool relative, bool keepOrder);

    int GetValue() const { return m_value; }
    int GetSecondValue() const { return m_secondValue; }
    int GetMin() const { return m_min; }
    int GetMax() const { return m_max; }

    void SetTwoValues(bool twoValues) { m_twoValues = twoValues; }
    bool HasTwoValues() const { return m_twoValues; }
    bool IsFirstSelected() const { return m_firstSelected; }

    // Moves the value the last click selected by d, keeping the band ordered.
    Marker MoveSelected(int d);

    // A left click at `along` on a bar of `length` pixels: picks the nearer
    // value (ties go to the second) in two-value mode, sets it and selects it.
    Marker ClickAt(int along, int length);

    // The step count of a drag by (dAcross, dAlong) pixels. Without Alt a drag
    // over the whole length covers the whole range; with Alt it moves one value
    // per pixel.
    int DragSteps(int dAcross, int dAlong, int length, bool alt) const;

    // The row of an upright bar `barHeight` pixels high where the part above
    // `value` ends, kept inside the bar.
    int BarY(int value, int barHeight) const;

    // Window pixel (x, y) in bar coordinates.
    static BarPoint ToBar(int x, int y, int width, int height, bool horizontal);

    // The grey level an inactive gauge draws in place of a colour.
    static unsigned char GreyLevel(unsigned char red, unsigned char green, unsigned char blue);

private:
    int m_min;
    int m_max;
    int m_value;
    int m_secondValue;
    bool m_twoValues = false;
    bool m_firstSelected = true;
};
