#include "theme_registry.h"

// operator[] of the hash maps inserts a default-constructed value for a missing
// key, which is exactly the lookup rule of the registry.

void ThemeRegistry::SetColour(const wxColour& colour, const wxString& key)
{
    m_colours[key] = colour;
}

wxColour ThemeRegistry::GetColour(const wxString& key)
{
    return m_colours[key];
}

void ThemeRegistry::SetBitmapFile(const wxString& path, const wxString& key)
{
    m_bitmapFiles[key] = path;
}

wxString ThemeRegistry::GetBitmapFile(const wxString& key)
{
    return m_bitmapFiles[key];
}

void ThemeRegistry::SetFont(const wxFont& font, const wxString& key)
{
    m_fonts[key] = font;
}

wxFont ThemeRegistry::GetFont(const wxString& key)
{
    return m_fonts[key];
}
