// A window that asks the toolkit for its default colours and font once. GTK
// looks them up in its style machinery at every call, and every paint context
// asks for them: for a widget repainted with every live value that lookup
// costs more than the drawing itself.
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
            m_defaultAttributes = Base::GetDefaultAttributes();
        return *m_defaultAttributes;
    }

private:
    mutable std::optional<wxVisualAttributes> m_defaultAttributes;
};
