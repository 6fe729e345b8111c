/*
 * Keeps eight integers both as attributes of one XML element and in an array. The create path
 * builds the root first and then sets values, while Load fills the array from a file and succeeds
 * only when each value parses and the document version is 1. Save writes the XML tree, not the
 * array.
 */
#include "kivo/filemanager/feature/BackupMeta.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "kivo/filemanager/feature/XmlFile.h"

namespace Kivo::FileManager::Feature {

namespace {
// Indexed by EValue, so the order here must follow the enum.
const char* const kAttributes[CBackupMeta::kValueCount] = {
    "file_version",    "backup_format_version",   "product_id",      "product_version",
    "product_build",   "product_content_version", "manager_version", "manager_build",
};
const wxString kBackupRoot = wxS("backup");
}  // namespace

bool ParseWholeInt32(const wxString& text, int32_t& value)
{
    const std::string bytes = text.utf8_string();
    // strtoll would skip leading blanks and take a plus sign, so the first character is checked
    // here: " 12" and "+12" fail, "-1" passes.
    if (bytes.empty() || !(bytes[0] == '-' || (bytes[0] >= '0' && bytes[0] <= '9')))
        return false;
    // strtoll reports overflow through errno and does not reset it on success, so it is cleared
    // first.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(bytes.c_str(), &end, 10);
    if (errno != 0 || end == bytes.c_str() || *end != '\0' || parsed < INT32_MIN || parsed > INT32_MAX)
        return false;
    value = int32_t(parsed);
    return true;
}

CBackupMeta::CBackupMeta(const wxString& path, bool) : m_path(path)
{
    m_values.fill(-1);
    // The root must exist before SetValue, which otherwise stores the number but adds no
    // attribute.
    m_document.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, kBackupRoot));
    SetValue(FileVersion, 1);
}

const char* CBackupMeta::GetAttributeName(EValue index)
{
    return kAttributes[size_t(index)];
}

void CBackupMeta::SetValue(EValue index, int32_t value)
{
    m_values[size_t(index)] = value;
    if (wxXmlNode* root = m_document.GetRoot())
        root->AddAttribute(wxString::FromAscii(kAttributes[size_t(index)]), wxString::Format(wxS("%d"), int(value)));
}

bool CBackupMeta::Load()
{
    if (!LoadXmlFile(m_document, m_path))
        return false;
    const wxXmlNode* root = RootNamed(m_document, kBackupRoot);
    if (!root)
        return false;
    for (int i = 0; i < kValueCount; ++i) {
        wxString text;
        int32_t value = 0;
        if (!root->GetAttribute(wxString::FromAscii(kAttributes[i]), &text) || !ParseWholeInt32(text, value))
            return false;
        m_values[size_t(i)] = value;
    }
    return m_values[FileVersion] == 1;
}

bool CBackupMeta::Save(wxString* error) const
{
    // A document without a root is not saved: "cannot write PATH".
    return SaveXmlFile(m_document, m_path, error);
}

}  // namespace Kivo::FileManager::Feature
