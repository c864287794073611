// The picture the knob's filmstrip mode draws from: 360 frames of 50 x 50
// pixels in 3 columns of 120 (frame n at column n / 120, row n % 120), frame n
// showing a shaded knob cap turned so that its pointer points at n degrees.
// It is drawn by code the first time it is asked for and shared by all knobs.
#pragma once

#include <wx/bitmap.h>

constexpr int kFilmstripFrameSize = 50;
constexpr int kFilmstripRows = 120;

const wxBitmap& wxkdKnobFilmstrip();

// Where frame `frame` (0 to 359) lies in the picture.
wxRect wxkdFilmstripCell(int frame);
