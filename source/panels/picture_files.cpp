#include "picture_files.h"

#include <wx/datetime.h>
#include <wx/filename.h>

wxString PictureFileKey(const wxString& fileName)
{
    const wxFileName file(fileName);
    if (!file.FileExists())
        return wxEmptyString;
    const wxDateTime changed = file.GetModificationTime();
    return wxString::Format("file %s %s %lld", fileName, file.GetSize().ToString(),
                            changed.IsValid() ? static_cast<long long>(changed.GetValue().GetValue()) : 0LL);
}
