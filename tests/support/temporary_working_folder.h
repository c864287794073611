// A new folder under /tmp that is the working directory while the object
// lives: the editor keeps its settings file and library there. When it ends,
// the previous working directory comes back and the folder is removed.
#pragma once

#include "wx_temporary_folder.h"

#include <wx/filefn.h>
#include <wx/string.h>

#include <string>

class TemporaryWorkingFolder {
public:
    explicit TemporaryWorkingFolder(const std::string& prefix) : m_folder(prefix)
    {
        if (m_folder.Path().empty())
            return;
        m_previous = wxGetCwd();
        m_entered = wxSetWorkingDirectory(m_folder.Path());
    }

    ~TemporaryWorkingFolder()
    {
        if (m_entered)
            wxSetWorkingDirectory(m_previous);
    }

    TemporaryWorkingFolder(const TemporaryWorkingFolder&) = delete;
    TemporaryWorkingFolder& operator=(const TemporaryWorkingFolder&) = delete;

    const wxString& Path() const { return m_folder.Path(); }
    // False when the folder could not be made or entered.
    bool Entered() const { return m_entered; }

private:
    WxTemporaryFolder m_folder;
    wxString m_previous;
    bool m_entered = false;
};
