// Colours, fonts and bitmap file paths by key: the look every panel and skinned
// control paints itself with. The main window fills it once at construction and
// hands out pointers; readers only look keys up.
//
// A lookup of a key that was never set adds an entry holding the default value
// (an invalid colour, an invalid font, the empty path) and returns it; readers
// decide what to do with such a value.
#pragma once

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/hashmap.h>
#include <wx/string.h>

WX_DECLARE_STRING_HASH_MAP(wxColour, MyColourHash);
WX_DECLARE_STRING_HASH_MAP(wxString, MyStringHash);
WX_DECLARE_STRING_HASH_MAP(wxFont, MyFontHash);

class ThemeRegistry {
public:
    void SetColour(const wxColour& colour, const wxString& key);
    wxColour GetColour(const wxString& key);

    void SetBitmapFile(const wxString& path, const wxString& key);
    wxString GetBitmapFile(const wxString& key);

    void SetFont(const wxFont& font, const wxString& key);
    wxFont GetFont(const wxString& key);

private:
    MyColourHash m_colours;
    MyStringHash m_bitmapFiles;
    MyFontHash m_fonts;
};
