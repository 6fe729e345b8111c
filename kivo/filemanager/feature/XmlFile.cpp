/*
 * Reads and writes XML documents with wxWidgets' logging held back, so a failure shows only in the
 * results. Loading looks at the file before the parser opens it; saving builds the whole text in
 * memory first, so a document that cannot be serialised never reaches the target path.
 */
#include "kivo/filemanager/feature/XmlFile.h"

#include <wx/log.h>
#include <wx/mstream.h>

#include "kivo/filesystem/InputFile.h"
#include "kivo/filesystem/SafeWrite.h"

namespace Kivo::FileManager::Feature {

namespace {
// 64 shifted left by 20 bits is 67,108,864 bytes, or 64 MiB.
constexpr uint64_t kMaxXmlBytes = 64u << 20;
}  // namespace

bool LoadXmlFile(wxXmlDocument& document, const wxString& path)
{
    wxLogNull quiet;
    // Looked at before opening: a pipe without a writer would block, a huge file is no
    // meta document.
    if (Kivo::FileSystem::CheckInputFile(path, kMaxXmlBytes).result != Kivo::FileSystem::EInputFile::kOk)
        return false;
    return document.Load(path, wxS("UTF-8"));
}

bool SaveXmlFile(const wxXmlDocument& document, const wxString& path, wxString* error)
{
    wxLogNull quiet;
    wxMemoryOutputStream out;
    if (!document.Save(out, 2)) {
        if (error)
            *error = "cannot write " + path;
        return false;
    }
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return Kivo::FileSystem::WriteFileSafely(path, bytes, error);
}

wxXmlNode* RootNamed(const wxXmlDocument& document, const wxString& name)
{
    // A document that never loaded gives null, just as one with another root does.
    wxXmlNode* root = document.IsOk() ? document.GetRoot() : nullptr;
    return root && root->GetType() == wxXML_ELEMENT_NODE && root->GetName() == name ? root : nullptr;
}

}  // namespace Kivo::FileManager::Feature
