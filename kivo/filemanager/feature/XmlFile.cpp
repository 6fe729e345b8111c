#include "kivo/filemanager/feature/XmlFile.h"

#include <wx/log.h>
#include <wx/mstream.h>

#include "kivo/filesystem/File.h"
#include "kivo/filesystem/SafeWrite.h"

namespace Kivo::FileManager::Feature {

bool LoadXmlFile(wxXmlDocument& document, const wxString& path)
{
    wxLogNull quiet;
    if (!Kivo::FileSystem::FileExists(path))
        return false;
    return document.Load(path, wxS("UTF-8"));
}

bool SaveXmlFile(const wxXmlDocument& document, const wxString& path)
{
    wxLogNull quiet;
    wxMemoryOutputStream out;
    if (!document.Save(out, 2))
        return false;
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return Kivo::FileSystem::WriteFileSafely(path, bytes);
}

wxXmlNode* RootNamed(const wxXmlDocument& document, const wxString& name)
{
    wxXmlNode* root = document.IsOk() ? document.GetRoot() : nullptr;
    return root && root->GetType() == wxXML_ELEMENT_NODE && root->GetName() == name ? root : nullptr;
}

}  // namespace Kivo::FileManager::Feature
