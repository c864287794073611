// Windows with cached default attributes report the colours and font the
// toolkit would give them, while each window asks the toolkit once.
#include "widget_test_support.h"
#include "wxkd_cached_attributes.h"

#include <wx/control.h>
#include <wx/generic/stattextg.h>
#include <wx/panel.h>

namespace {

// Counts how often the toolkit's defaults were asked for.
template <class Base>
class CountingDefaults : public Base
{
public:
    using Base::Base;

    // The cached class is put on top of this one, so what its cache does not answer arrives here
    // and is counted.
    wxVisualAttributes GetDefaultAttributes() const override
    {
        ++asked;
        return Base::GetDefaultAttributes();
    }

    // Shared by all windows of one Base, so a test sets it to 0 before it counts.
    static inline int asked = 0;
};

// Builds a plain and a cached window with the same parent and arguments, so the cache is the only
// difference between them. The arguments are those that follow the id in the constructor.
template <class Plain, class... Arguments>
void ExpectSameLook(wxWindow* parent, Arguments... arguments)
{
    auto* plain = new Plain(parent, wxID_ANY, arguments...);
    auto* cached = new wxkdCachedDefaultAttributes<Plain>(parent, wxID_ANY, arguments...);
    EXPECT_EQ(cached->GetBackgroundColour(), plain->GetBackgroundColour());
    EXPECT_EQ(cached->GetForegroundColour(), plain->GetForegroundColour());
    EXPECT_EQ(cached->GetFont(), plain->GetFont());
}

class CachedAttributesTest : public WidgetTest
{
};

TEST_F(CachedAttributesTest, ColoursAndFontAreThoseOfTheToolkit)
{
    {
        SCOPED_TRACE("panel");
        ExpectSameLook<wxPanel>(m_frame);
    }
    {
        SCOPED_TRACE("control");
        ExpectSameLook<wxControl>(m_frame);
    }
    {
        SCOPED_TRACE("generic label");
        ExpectSameLook<wxGenericStaticText>(m_frame, wxString("label"));
    }
}

TEST_F(CachedAttributesTest, EachWindowAsksTheToolkitOnce)
{
    using Counted = wxkdCachedDefaultAttributes<CountingDefaults<wxControl>>;
    Counted::asked = 0;
    // Three windows with four rounds of three questions make 36 calls. Only the first one on a
    // window may reach the toolkit, which leaves 3.
    for (int k = 0; k < 3; ++k) {
        auto* window = new Counted(m_frame, wxID_ANY);
        for (int paint = 0; paint < 4; ++paint) {
            window->GetBackgroundColour();
            window->GetFont();
            window->GetForegroundColour();
        }
    }
    EXPECT_EQ(Counted::asked, 3) << "once per window: a control's defaults come from its own widget's style";
}

} // namespace
