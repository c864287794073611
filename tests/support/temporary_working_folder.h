// A new folder under /tmp that is the working directory while the object
// lives: the editor keeps its settings file and library there. When it ends,
// the previous working directory comes back and the folder is removed.
#pragma once

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/string.h>

#include <cstdlib>
#include <string>

class TemporaryWorkingFolder {
public:
    explicit TemporaryWorkingFolder(const std::string& prefix)
    {
        std::string pattern = "/tmp/" + prefix + "_XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        m_path = pattern;
        m_previous = wxGetCwd();
        m_entered = wxSetWorkingDirectory(m_path);
    }

    ~TemporaryWorkingFolder()
    {
        if (m_entered)
            wxSetWorkingDirectory(m_previous);
        if (!m_path.empty())
            wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE);
    }

    TemporaryWorkingFolder(const TemporaryWorkingFolder&) = delete;
    TemporaryWorkingFolder& operator=(const TemporaryWorkingFolder&) = delete;

    const wxString& Path() const { return m_path; }
    // False when the folder could not be made or entered.
    bool Entered() const { return m_entered; }

private:
    wxString m_path;
    wxString m_previous;
    bool m_entered = false;
};
