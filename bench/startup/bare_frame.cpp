// The yardsticks of the start-up benchmark: a plain wx frame with a menu bar and
// a toolbar of stock pictures, at the window size given on the command line.
// It starts the way the editor does (a wxApp that shows one frame from OnInit),
// so the difference in start-up time is the editor's own.
//
// With "first-screen", the frame also holds what the toolkit alone must do for
// the editor's first screen: as many windows as it shows, here plain windows
// that draw nothing, laid out in three columns of panels, and the native
// controls among them (the spin controls, choices, buttons and texts of the
// three panels that open expanded, of the axis panels and of the toolbar), in
// the editor's fonts and sizes. The editor cannot start faster than that
// without showing other controls than it does.
//
// bare_frame WIDTH HEIGHT [first-screen]
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/toolbar.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>

namespace {

wxMenuBar* MakeMenuBar()
{
    auto* bar = new wxMenuBar;
    for (const char* title : {"&File", "&USB", "&View", "&Options", "&Help"}) {
        auto* menu = new wxMenu;
        menu->Append(wxID_ANY, "Item");
        menu->AppendSeparator();
        menu->Append(wxID_EXIT, "E&xit");
        bar->Append(menu, title);
    }
    return bar;
}

void FillToolBar(wxToolBar& toolbar)
{
    const wxSize picture(32, 32);
    for (const char* art : {wxART_FILE_OPEN, wxART_FILE_SAVE, wxART_GO_UP, wxART_GO_DOWN,
                               wxART_DELETE, wxART_REDO, wxART_INFORMATION}) {
        toolbar.AddTool(wxID_ANY, art, wxArtProvider::GetBitmap(art, wxART_TOOLBAR, picture));
        toolbar.AddSeparator();
    }
    toolbar.Realize();
}

// The editor's first screen, counted: 226 windows besides its toolbar, 19 of
// them native controls. A stand-in panel is ten windows: a wrapper, the panel,
// its header and the header's parts.
constexpr int kPanelsPerColumn[] = {3, 6, 10};
constexpr int kHeaderParts = 7;
constexpr int kOtherPlainWindows = 16;
constexpr int kSpinControls = 11;

wxWindow* PlainWindow(wxWindow* parent, const wxSize& size)
{
    return new wxWindow(parent, wxID_ANY, wxDefaultPosition, size);
}

wxSizer* StandInPanel(wxWindow* area)
{
    auto* wrapper = new wxPanel(area);
    wxWindow* panel = PlainWindow(wrapper, wxSize(265, 40));
    wxWindow* header = PlainWindow(panel, wxSize(245, 20));
    header->Move(10, 10);
    for (int part = 0; part < kHeaderParts; ++part)
        PlainWindow(header, wxSize(15, 15))->Move(5 + 30 * part, 2);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(wrapper, 0, wxALL, 2);
    wrapper->SetSizer(new wxBoxSizer(wxVERTICAL));
    wrapper->GetSizer()->Add(panel);
    return sizer;
}

// The fonts the editor's theme gives its native controls: the 9-point text
// font, the panels' 7-point text font and the 7-point font of "Center".
struct ThemeFonts {
    wxFont normal;
    wxFont panel;
    wxFont small;
};

ThemeFonts EditorFonts()
{
    const std::unique_ptr<wxFont> normal(wxFont::New(9, wxFONTFAMILY_SWISS, wxFONTFLAG_ANTIALIASED));
    wxFont panel = *normal;
    panel.SetPointSize(7);
    return {*normal, panel, wxFont(7, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL)};
}

wxChoice* Choice(wxWindow* parent, const wxSize& size, const wxFont& font,
                 std::initializer_list<const char*> items)
{
    auto* choice = new wxChoice(parent, wxID_ANY, wxDefaultPosition, size);
    for (const char* item : items)
        choice->Append(item);
    choice->SetSelection(0);
    choice->SetFont(font);
    return choice;
}

template <class Control>
Control* WithFont(Control* control, const wxFont& font)
{
    control->SetFont(font);
    return control;
}

// The native controls at the sizes and in the fonts the editor gives them, as
// the toolkit must draw them: the receiver box's list and "Scan", Process 1's
// axis choice, "Invert", "Center" and spin controls, the spin controls of
// MIDI 1 and MIDI 3, and the axis names. A spin control keeps the toolkit's own
// size: only the editor's compact style lets it be smaller.
wxSizer* NativeControls(wxWindow* area)
{
    const ThemeFonts fonts = EditorFonts();
    auto* column = new wxBoxSizer(wxVERTICAL);
    for (int i = 0; i < kSpinControls; ++i)
        column->Add(WithFont(new wxSpinCtrl(area, wxID_ANY, "0", wxDefaultPosition, wxDefaultSize,
                                            wxSP_ARROW_KEYS, 0, 127, 0),
                             fonts.panel));
    column->Add(Choice(area, wxSize(140, 23), fonts.normal, {"No Device"}));
    column->Add(Choice(area, wxSize(90, 33), fonts.panel, {"Axis X", "Axis Y", "Axis Z"}));
    column->Add(WithFont(new wxButton(area, wxID_ANY, "Scan", wxDefaultPosition, wxSize(60, 20)), fonts.normal));
    column->Add(WithFont(new wxButton(area, wxID_ANY, "Center", wxDefaultPosition, wxSize(40, 23)), fonts.small));
    column->Add(WithFont(new wxToggleButton(area, wxID_ANY, "Invert", wxDefaultPosition, wxSize(90, 23)),
                         fonts.panel));
    for (const char* axis : {"X", "Y", "Z"})
        column->Add(WithFont(new wxStaticText(area, wxID_ANY, axis, wxDefaultPosition, wxSize(40, 15)),
                             fonts.normal));
    for (int i = 0; i < kOtherPlainWindows; ++i)
        column->Add(PlainWindow(area, wxSize(10, 2)));
    return column;
}

// The native controls go under the shortest column, where the editor's first
// screen has room, so that all of them are drawn.
void AddFirstScreen(wxFrame& frame)
{
    auto* area = new wxScrolledWindow(&frame);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    for (int panels : kPanelsPerColumn) {
        auto* column = new wxBoxSizer(wxVERTICAL);
        for (int panel = 0; panel < panels; ++panel)
            column->Add(StandInPanel(area));
        if (panels == kPanelsPerColumn[0])
            column->Add(NativeControls(area));
        columns->Add(column);
    }
    area->SetSizer(columns);
    area->SetScrollRate(0, 5);
}

class BareFrameApp : public wxApp {
public:
    bool OnInit() override
    {
        if (argc < 3)
            return false;
        const wxSize size(std::atoi(argv[1].c_str()), std::atoi(argv[2].c_str()));
        auto* frame = new wxFrame(nullptr, wxID_ANY, "Bare frame", wxDefaultPosition, size);
        frame->SetMenuBar(MakeMenuBar());
        FillToolBar(*frame->CreateToolBar(wxTB_HORIZONTAL | wxTB_TEXT));
        if (argc > 3 && argv[3] == "first-screen")
            AddFirstScreen(*frame);
        frame->SetSize(size);
        frame->Show();
        return true;
    }
};

} // namespace

wxIMPLEMENT_APP(BareFrameApp);
