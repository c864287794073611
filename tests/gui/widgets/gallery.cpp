// A gallery of the skinned widgets in each of their states, on panels painted
// by PanelPainter the way the editor's panels are: each section draws the
// painter's bitmap and hands every child the piece of it under the child.
// scripts/gallery-screenshot runs it under Xvfb and saves a picture.
#include "panel_painter.h"
#include "wxcommon.h"

#include <cstdint>
#include <algorithm>
#include <cmath>
#include <random>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/filename.h>

namespace {

// Used for the canvas and as the painter's background colour, so that the sections blend into the
// window.
const wxColour kWindow(38, 40, 44);
// The knobs draw a rounded plate of their own in this colour over the piece of
// the panel they were given; only its corners show the panel.
const wxColour kPlate(52, 55, 61);
const wxColour kText(222, 224, 228);
// Label gives this to captions; titles and values are set to the brighter kText afterwards.
const wxColour kDimText(150, 154, 160);
const wxColour kGaugeGray(72, 74, 80);
const wxColour kGaugeOrange(255, 153, 0);
const wxColour kGaugeBlue(0, 108, 255);

// A brushed-metal tile: a dark slate with fine horizontal grain.
wxImage SlateTile()
{
    wxImage tile(64, 64);
    // The fixed seed repeats the same grain from run to run, so pictures of the gallery can be
    // compared.
    std::mt19937 grain(7);
    std::uniform_int_distribution<int> jitter(-3, 3);
    for (int y = 0; y < 64; ++y) {
        // One offset for the whole row makes the grain run horizontally; the smaller offset per
        // pixel below only roughens it.
        const int row = jitter(grain);
        for (int x = 0; x < 64; ++x) {
            // Halving in integers leaves -1 to 1, so v runs from 60 to 68 and the blue part
            // reaches 77 at most, well within a byte.
            const int v = 64 + row + jitter(grain) / 2;
            tile.SetRGB(x, y, v, v + 3, v + 9);
        }
    }
    return tile;
}

// A round lamp picture for the picture buttons, transparent around the disc.
wxBitmap Lamp(const wxColour& colour)
{
    wxImage lamp(15, 15);
    // The image has no alpha channel until this call, and SetAlpha below needs one.
    lamp.InitAlpha();
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x) {
            // Pixel 7, 7 is the middle of the 15 by 15 picture, so distances are taken from there.
            const double dx = x - 7, dy = y - 7;
            const double r = std::sqrt(dx * dx + dy * dy);
            // The highlight sits up and left of the middle, at pixel 5, 5, where the light is 1.0.
            // It falls to 0.5 at nine pixels away and stays there; the middle gets about 0.84.
            const double light = 1.0 - 0.5 * std::min(1.0, std::hypot(dx + 2, dy + 2) / 9.0);
            lamp.SetRGB(x, y, static_cast<unsigned char>(colour.Red() * light),
                        static_cast<unsigned char>(colour.Green() * light),
                        static_cast<unsigned char>(colour.Blue() * light));
            // Opaque up to a radius of 5.8 and fully transparent from 6.8 on. The one pixel
            // between fades out, which smooths the rim.
            const double edge = std::clamp(6.8 - r, 0.0, 1.0);
            lamp.SetAlpha(x, y, static_cast<unsigned char>(255 * edge));
        }
    return wxBitmap(lamp);
}

// One painted section: a wxKDPanel whose background is a painter's bitmap.
class Section : public wxKDPanel
{
public:
    // The order matters: the painter gets its tile, size and colours before its bitmap is taken,
    // and the bitmap is set before the title is made, because Label cuts the title's piece out of
    // it.
    Section(wxWindow* parent, const wxString& title, const wxString& tileFile, const wxPoint& pos,
            const wxSize& size)
        : wxKDPanel(parent, wxID_ANY, pos, size, wxBORDER_NONE)
    {
        m_painter.SetTileFile(tileFile);
        m_painter.SetSize(size.x, size.y);
        m_painter.SetBackgroundColour(kWindow);
        m_painter.SetShadowColour(wxColour(0, 0, 0, 140));
        m_painter.SetBorderColour(wxColour(255, 255, 255, 36));
        SetBackgroundBitmap(m_painter.GetBitmap());
        Label(title, wxPoint(12, 8), wxSize(size.x - 30, 16), wxALIGN_LEFT)->SetForegroundColour(kText);
    }

    // Gives a child the piece of the section's picture under it.
    template <class Control>
    Control* Skin(Control* control)
    {
        // The control needs its final position and size by now and must lie inside the section, as
        // the piece is cut by its rectangle. Moving it later would leave it with the wrong piece.
        control->SetBackgroundBitmap(GetBackgroundBitmap().GetSubBitmap(control->GetRect()));
        return control;
    }

    // The fixed size from wxST_NO_AUTORESIZE keeps the label matching the piece cut for it,
    // whatever its text.
    wxKDStaticText* Label(const wxString& text, const wxPoint& pos, const wxSize& size, long align = wxALIGN_CENTRE_HORIZONTAL)
    {
        auto* label = Skin(new wxKDStaticText(this, wxID_ANY, text, pos, size, wxST_NO_AUTORESIZE | align));
        label->SetForegroundColour(kDimText);
        return label;
    }

    wxkdKnob* Knob(int min, int max, int value, const wxPoint& pos, const wxString& caption)
    {
        auto* knob = Skin(new wxkdKnob(this, wxID_ANY, min, max, static_cast<std::uint32_t>(-1), 240.0, 300.0,
                                       value, wxColour(255, 0, 0, 150), false, false, min, max,
                                       wxColour(255, 0, 0, 150), kPlate, pos, wxSize(60, 54)));
        // Knobs made here are drawn as vectors without an indicator. A caller that wants something
        // else changes the knob it gets back.
        knob->SetDrawMode(wxkdKnob::DRAW_VECTOR);
        knob->SetShowIndicator(false);
        // The caption is 70 wide and starts 5 to the left, which centres it under the 60 wide
        // knob, two pixels below its bottom edge.
        Label(caption, wxPoint(pos.x - 5, pos.y + 56), wxSize(70, 15));
        return knob;
    }

    // Unlike the other helpers this one does not go through Skin, so the gauge gets no piece of
    // the section's picture.
    wxkdGauge* Gauge(int min, int max, int value, const wxPoint& pos, const wxSize& size)
    {
        auto* gauge = new wxkdGauge(this, wxID_ANY, min, max, value, pos, size);
        gauge->SetFirstColour(kGaugeGray);
        gauge->SetSecondColour(kGaugeOrange);
        gauge->SetThirdColour(kGaugeBlue);
        return gauge;
    }

private:
    PanelPainter m_painter;
};

void AddKnobs(wxWindow* parent, const wxString& tileFile)
{
    auto* knobs = new Section(parent, "Knobs", tileFile, wxPoint(10, 10), wxSize(470, 130));
    knobs->Knob(0, 31, 0, wxPoint(15, 34), "minimum");
    knobs->Knob(0, 31, 12, wxPoint(90, 34), "12 of 31");
    knobs->Knob(0, 127, 127, wxPoint(165, 34), "maximum");

    wxkdKnob* sector = knobs->Knob(0, 127, 80, wxPoint(240, 34), "indicator");
    sector->SetShowIndicator(true);
    // Built directly because Knob passes false for the flag that is true here. It therefore also
    // needs its own draw mode, indicator setting and caption.
    auto* range = knobs->Skin(new wxkdKnob(knobs, wxID_ANY, 0, 127, static_cast<std::uint32_t>(-1), 240.0, 300.0,
                                           40, wxColour(255, 255, 255), false, true, 0, 127,
                                           wxColour(0, 108, 255, 60), kPlate, wxPoint(315, 34), wxSize(60, 54)));
    range->SetDrawMode(wxkdKnob::DRAW_VECTOR);
    range->SetShowIndicator(false);
    knobs->Label("range", wxPoint(310, 90), wxSize(70, 15));

    // No draw mode is set for this one, so it shows the knob's own default next to the vector
    // ones.
    auto* strip = knobs->Skin(new wxkdKnob(knobs, wxID_ANY, 0, 127, static_cast<std::uint32_t>(-1), 240.0, 300.0,
                                           96, wxColour(255, 255, 255), false, false, 0, 127,
                                           wxColour(0, 0, 0, 0), kPlate, wxPoint(390, 34), wxSize(60, 54)));
    strip->SetShowIndicator(false);
    knobs->Label("filmstrip", wxPoint(385, 90), wxSize(70, 15));
}

void AddGauges(wxWindow* parent, const wxString& tileFile)
{
    auto* gauges = new Section(parent, "Gauges", tileFile, wxPoint(10, 150), wxSize(470, 190));

    gauges->Gauge(0, 255, 30, wxPoint(20, 34), wxSize(20, 119));
    gauges->Label("value", wxPoint(5, 158), wxSize(50, 15));

    wxkdGauge* band = gauges->Gauge(0, 127, 63, wxPoint(75, 34), wxSize(20, 119));
    // Two-value mode is switched on before the values are set. They replace the 63 from the
    // constructor and put the band between 20 and 107.
    band->SetTwoValues(true);
    band->SetValue(107);
    band->SetSecondValue(20);
    gauges->Label("range", wxPoint(60, 158), wxSize(50, 15));

    wxkdGauge* greyBand = gauges->Gauge(0, 127, 63, wxPoint(130, 34), wxSize(20, 119));
    greyBand->SetTwoValues(true);
    greyBand->SetValue(90);
    greyBand->SetSecondValue(40);
    // The same kind of band switched off, to show the inactive look beside the active one.
    greyBand->SetActive(false);
    gauges->Label("inactive", wxPoint(110, 158), wxSize(60, 15));

    const struct { int value; bool active; const char* caption; } monitors[] = {
        {200, true, "monitor"}, {64, true, "monitor"}, {150, false, "monitor off"}};
    // Three rows, 30 apart, start at 40, 70 and 100. That leaves y at 130, so the editable gauge
    // below starts at 140.
    int y = 40;
    for (const auto& m : monitors) {
        wxkdGauge* gauge = gauges->Gauge(0, 255, m.value, wxPoint(200, y), wxSize(150, 10));
        gauge->SetHorizontal(true);
        gauge->SetReadOnly(true);
        gauge->SetActive(m.active);
        // An inactive monitor shows dashes for its number. Both branches are made a wxString so
        // that the conditional has one type.
        gauges->Label(m.active ? wxString::Format("%d", m.value) : wxString("---"),
                      wxPoint(355, y - 3), wxSize(30, 15))->SetForegroundColour(kText);
        gauges->Label(m.caption, wxPoint(385, y - 3), wxSize(80, 15), wxALIGN_LEFT);
        y += 30;
    }
    wxkdGauge* editable = gauges->Gauge(0, 127, 63, wxPoint(200, y + 10), wxSize(150, 20));
    editable->SetHorizontal(true);
    editable->SetTwoValues(true);
    editable->SetValue(100);
    editable->SetSecondValue(30);
    gauges->Label("horizontal range", wxPoint(355, y + 12), wxSize(110, 15), wxALIGN_LEFT);
}

void AddControls(wxWindow* parent, const wxString& tileFile)
{
    auto* controls = new Section(parent, "Labels and buttons", tileFile, wxPoint(490, 10), wxSize(260, 330));

    controls->Label("left aligned", wxPoint(15, 34), wxSize(225, 16), wxALIGN_LEFT)->SetForegroundColour(kText);
    controls->Label("centred", wxPoint(15, 54), wxSize(225, 16))->SetForegroundColour(kText);
    controls->Label("right aligned", wxPoint(15, 74), wxSize(225, 16), wxALIGN_RIGHT)->SetForegroundColour(kText);

    // Made without Skin on purpose, so that the plain background colour is seen and not a piece of
    // the picture.
    auto* plain = new wxKDStaticText(controls, wxID_ANY, "background colour, no bitmap", wxPoint(15, 96),
                                     wxSize(225, 18), wxST_NO_AUTORESIZE | wxALIGN_CENTRE_HORIZONTAL);
    plain->SetBackgroundColour(wxColour(90, 60, 30));
    plain->SetForegroundColour(kText);

    const struct { wxColour colour; const char* caption; } lamps[] = {
        {wxColour(60, 220, 90), "enabled"}, {wxColour(120, 120, 120), "disabled"}, {wxColour(255, 170, 0), "solo"}};
    int x = 20;
    for (const auto& lamp : lamps) {
        controls->Skin(new wxKDBitmapButton(controls, wxID_ANY, Lamp(lamp.colour), wxPoint(x, 128), wxSize(15, 15)));
        controls->Label(lamp.caption, wxPoint(x + 18, 127), wxSize(55, 16), wxALIGN_LEFT);
        // Lamps start at 20, 98 and 176. Lamp, gap and caption take 73 of the 78 pixels, which
        // leaves 5 before the next lamp.
        x += 78;
    }

    // With a null bitmap the button has only its label to show.
    auto* texted = controls->Skin(new wxKDBitmapButton(controls, wxID_ANY, wxNullBitmap, wxPoint(15, 155),
                                                       wxSize(110, 20)));
    texted->SetLabel("text button");
    texted->SetForegroundColour(kText);
    // The alignment is added to the flags already set, so the button keeps the rest of its style.
    texted->SetWindowStyleFlag(texted->GetWindowStyleFlag() | wxALIGN_CENTRE_HORIZONTAL | wxALIGN_CENTRE_VERTICAL);

    controls->Skin(new wxKDButton(controls, wxID_ANY, "Scan", wxPoint(140, 152), wxSize(100, 28)));
    // A native choice, which is given no background piece.
    auto* choice = new wxChoice(controls, wxID_ANY, wxPoint(15, 190), wxSize(225, 30));
    for (const char* item : {"No Device", "Receiver 1"})
        choice->Append(item);
    choice->SetSelection(1);

    // A Process panel header row: name, output gauge, value, hide and enable lamps.
    auto* header = controls->Skin(new wxKDPanel(controls, wxID_ANY, wxPoint(10, 240), wxSize(235, 20), wxBORDER_NONE));
    auto* name = new wxKDStaticText(header, wxID_ANY, "Process 1", wxPoint(5, 2), wxSize(60, 15), wxST_NO_AUTORESIZE);
    // The header holds its own piece of the section's picture, and its children cut theirs from
    // that piece. Their rectangles are relative to the header, so cutting from the section would
    // give the wrong place.
    name->SetBackgroundBitmap(header->GetBackgroundBitmap().GetSubBitmap(name->GetRect()));
    name->SetForegroundColour(kText);
    auto* output = new wxkdGauge(header, wxID_ANY, 0, 255, 170, wxPoint(68, 5), wxSize(100, 10));
    // Only two colours are set, as this gauge shows a single value and no band.
    output->SetFirstColour(kGaugeGray);
    output->SetSecondColour(kGaugeOrange);
    output->SetHorizontal(true);
    output->SetReadOnly(true);
    auto* value = new wxKDStaticText(header, wxID_ANY, "170", wxPoint(172, 2), wxSize(30, 15),
                                     wxST_NO_AUTORESIZE | wxALIGN_CENTRE_HORIZONTAL);
    value->SetBackgroundBitmap(header->GetBackgroundBitmap().GetSubBitmap(value->GetRect()));
    value->SetForegroundColour(kText);
    auto* enable = new wxKDBitmapButton(header, wxID_ANY, Lamp(wxColour(60, 220, 90)), wxPoint(210, 2), wxSize(15, 15));
    enable->SetBackgroundBitmap(header->GetBackgroundBitmap().GetSubBitmap(enable->GetRect()));
    controls->Label("header row of a module panel", wxPoint(10, 266), wxSize(235, 15));
}

class GalleryApp : public wxApp
{
public:
    bool OnInit() override
    {
        // Needed before the tile is saved, since writing and reading a PNG takes its image
        // handler.
        wxInitAllImageHandlers();
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Widget gallery", wxPoint(0, 0), wxDefaultSize,
                                  wxDEFAULT_FRAME_STYLE & ~wxRESIZE_BORDER);
        // The sections reach to 750 across and 340 down, so this leaves the same margin of 10 as
        // at the top and left.
        frame->SetClientSize(760, 350);
        auto* canvas = new wxPanel(frame, wxID_ANY);
        canvas->SetBackgroundColour(kWindow);
        // The panels read their tile from a file, as the editor's do from its theme.
        const wxString tempFile = wxFileName::CreateTempFileName("gallery-tile");
        // The temporary file only reserves a unique name. The tile goes into a second file beside
        // it with the extension added, so both are removed below.
        const wxString tileFile = tempFile + ".png";
        SlateTile().SaveFile(tileFile, wxBITMAP_TYPE_PNG);
        AddKnobs(canvas, tileFile);
        AddGauges(canvas, tileFile);
        AddControls(canvas, tileFile);
        // The sections took their bitmaps in their constructors, so the tile's file is no longer
        // needed once the three calls are done.
        wxRemoveFile(tileFile);
        wxRemoveFile(tempFile);
        frame->Show();
        return true;
    }
};

}

wxIMPLEMENT_APP(GalleryApp);
