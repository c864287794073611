// A drop-down choice drawn by us, for places too small for the system's own:
// the chosen item in a flat box with a small arrow, over the background
// picture. A click, Space, Return or F4 opens a menu of the items; the up and
// down arrows step through them; the wheel scrolls the area around the choice
// and never changes it. Every change the user makes sends wxEVT_CHOICE
// (integer: the new selection, string: its text); selections set from code
// send nothing.
//
// GTK 3 draws its choice as a padded button that, at 80 x 23 pixels, has room
// for about five letters; this one shows "Trig. Double" whole at that size.
#pragma once

#include "wxkd_background_bitmap.h"

#include <memory>
#include <wx/arrstr.h>
#include <wx/choice.h>
#include <wx/control.h>
#include <wx/menu.h>

class wxKDChoice : public wxKDBackgroundBitmap<wxControl>
{
public:
    wxKDChoice() = default;
    wxKDChoice(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0,
               const wxValidator& validator = wxDefaultValidator,
               const wxString& name = wxChoiceNameStr);
    ~wxKDChoice() override = default;

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0,
                const wxValidator& validator = wxDefaultValidator,
                const wxString& name = wxChoiceNameStr);

    // Returns the index of the new item.
    int Append(const wxString& item);
    unsigned int GetCount() const { return static_cast<unsigned int>(m_items.size()); }
    wxString GetString(unsigned int n) const;
    // wxNOT_FOUND while nothing is selected.
    int GetSelection() const { return m_selection; }
    wxString GetStringSelection() const;
    // An index outside the items selects nothing.
    void SetSelection(int n);

    // The menu a click opens: one check item per entry, the selected one
    // checked, with ids from MenuId(0) on. Its commands come back to this
    // control, which turns them into choices.
    std::unique_ptr<wxMenu> CreatePopupMenu() const;
    static int MenuId(int item) { return kFirstMenuId + item; }

    // Paints the control onto any device context: what the paint handler draws.
    void Draw(wxDC& dc);

protected:
    wxSize DoGetBestClientSize() const override;

private:
    // Room for more items than a choice ever holds.
    static constexpr int kFirstMenuId = wxID_HIGHEST + 1;
    static constexpr int kLastMenuId = kFirstMenuId + 999;

    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnMenu(wxCommandEvent& event);
    void OnFocus(wxFocusEvent& event);
    void ShowPopup();
    void Step(int by);
    void ChooseByUser(int n);

    wxArrayString m_items;
    int m_selection = wxNOT_FOUND;

    wxDECLARE_DYNAMIC_CLASS(wxKDChoice);
    wxDECLARE_EVENT_TABLE();
};
