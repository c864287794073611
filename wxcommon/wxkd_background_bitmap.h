// The background picture every skinned control carries: the piece of its
// parent's painted background that lies under it, drawn first so the control
// blends into the panel instead of showing the system's grey. Its default
// colours and font are looked up once (every paint context asks for them).
#pragma once

#include "wxkd_cached_attributes.h"
#include "wxkd_live_paint.h"

#include <wx/bitmap.h>
#include <wx/dc.h>

template <class Base>
class wxKDBackgroundBitmap : public wxkdCachedDefaultAttributes<Base>
{
public:
    using wxkdCachedDefaultAttributes<Base>::wxkdCachedDefaultAttributes;

    // Replaces the background picture as a whole. From now on the control
    // paints its background itself, so the system no longer erases it.
    void SetBackgroundBitmap(const wxBitmap& bitmap)
    {
        m_backgroundBitmap = bitmap;
        m_hasBackgroundBitmap = true;
        this->SetBackgroundStyle(wxBG_STYLE_PAINT);
        this->Refresh();
    }

    wxBitmap& GetBackgroundBitmap() { return m_backgroundBitmap; }
    const wxBitmap& GetBackgroundBitmap() const { return m_backgroundBitmap; }
    bool HasBackgroundBitmap() const { return m_hasBackgroundBitmap; }

protected:
    // Draws the picture at the top-left corner, without mask. Returns false
    // when there is none, or it is empty, so the caller fills the background.
    bool DrawBackgroundBitmap(wxDC& dc) const
    {
        wxkdLivePaint paint(dc);
        return DrawBackgroundBitmap(paint);
    }
    bool DrawBackgroundBitmap(wxkdLivePaint& paint) const
    {
        if (!m_hasBackgroundBitmap || !m_backgroundBitmap.IsOk()
            || m_backgroundBitmap.GetWidth() <= 0 || m_backgroundBitmap.GetHeight() <= 0)
            return false;
        paint.DrawBitmap(m_backgroundBitmap, 0, 0);
        return true;
    }

    wxBitmap m_backgroundBitmap;
    bool m_hasBackgroundBitmap = false;
};
