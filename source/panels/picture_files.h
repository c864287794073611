// Pictures read from files and kept while their files stay as they were: the
// nineteen panels show the same few theme pictures, and each file is decoded
// once instead of once for every panel that shows it.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <map>

// What a picture file is known by: its name, size and time of change. Empty
// when there is no such file.
wxString PictureFileKey(const wxString& fileName);

// Pictures made from files, by PictureFileKey. Copies of a wxImage or a
// wxBitmap share their pixels, so every holder of a kept picture holds it once.
template <class Picture>
class PictureFileCache
{
public:
    // The picture kept under `key`, or the one `read` makes from `fileName`,
    // kept when it is ok. An empty key gives an empty picture.
    template <class Read>
    Picture Get(const wxString& key, const wxString& fileName, Read read)
    {
        if (key.empty())
            return Picture();
        const auto known = m_pictures.find(key);
        if (known != m_pictures.end())
            return known->second;
        // Beyond this many files the cache starts again; the editor reads a handful.
        constexpr std::size_t kMostKept = 64;
        if (m_pictures.size() >= kMostKept)
            m_pictures.clear();
        Picture made = read(fileName);
        if (made.IsOk())
            m_pictures[key] = made;
        return made;
    }

private:
    std::map<wxString, Picture> m_pictures;
};
