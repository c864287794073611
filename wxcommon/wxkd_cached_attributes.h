// A window that asks the toolkit for its default colours and font once. GTK
// looks them up in its style machinery at every call, and every paint context
// asks for them: for a widget repainted with every live value that lookup
// costs more than the drawing itself. The answer is kept per window: a
// control's defaults are read from its own widget's style, which the colours
// set on that window change.
//
// A default the window's class leaves unset is filled in from the general
// window defaults, as the colour and font getters do on every call otherwise;
// without that, every call would still ask the toolkit for those.
#pragma once

#include <wx/window.h>

#include <optional>

template <class Base>
class wxkdCachedDefaultAttributes : public Base
{
public:
    using Base::Base;

    wxVisualAttributes GetDefaultAttributes() const override
    {
        if (!m_defaultAttributes)
            m_defaultAttributes = Completed(Base::GetDefaultAttributes());
        return *m_defaultAttributes;
    }

private:
    static wxVisualAttributes Completed(wxVisualAttributes attributes)
    {
        if (attributes.colBg.IsOk() && attributes.colFg.IsOk() && attributes.font.IsOk())
            return attributes;
        const wxVisualAttributes general = wxWindowBase::GetClassDefaultAttributes();
        if (!attributes.colBg.IsOk())
            attributes.colBg = general.colBg;
        if (!attributes.colFg.IsOk())
            attributes.colFg = general.colFg;
        if (!attributes.font.IsOk())
            attributes.font = general.font;
        return attributes;
    }

    mutable std::optional<wxVisualAttributes> m_defaultAttributes;
};
