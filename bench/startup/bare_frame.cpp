// The yardstick of the start-up benchmark: a plain wx frame with a menu bar and
// a toolbar of stock pictures, at the window size given on the command line,
// and nothing else. It starts the way the editor does (a wxApp that shows one
// frame from OnInit), so the difference in start-up time is the editor's own.
//
// bare_frame WIDTH HEIGHT
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <cstdlib>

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
        frame->SetSize(size);
        frame->Show();
        return true;
    }
};

} // namespace

wxIMPLEMENT_APP(BareFrameApp);
