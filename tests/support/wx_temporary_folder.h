// A new folder under /tmp for what a test writes, named from `prefix`. It
// goes with everything in it when the object ends, also when the test took
// away its write permission.
#pragma once

#include <wx/filename.h>
#include <wx/string.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

class WxTemporaryFolder {
public:
    explicit WxTemporaryFolder(const std::string& prefix)
    {
        std::string pattern = "/tmp/" + prefix + "_XXXXXX";
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }

    ~WxTemporaryFolder()
    {
        if (m_path.empty())
            return;
        chmod(m_path.fn_str(), 0700);
        wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE);
    }

    WxTemporaryFolder(const WxTemporaryFolder&) = delete;
    WxTemporaryFolder& operator=(const WxTemporaryFolder&) = delete;

    // Empty when the folder could not be made.
    const wxString& Path() const { return m_path; }
    wxString File(const wxString& name) const { return m_path + "/" + name; }

private:
    wxString m_path;
};
