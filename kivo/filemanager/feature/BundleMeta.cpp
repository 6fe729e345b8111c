/*
 * Reads and writes a bundle's meta document as an XML tree. Load parses the file, insists on
 * version, product and source, gives the other root attributes defaults and passes each child to
 * LoadFile, which checks every name before keeping it. For writing, the setters and AddFile extend
 * the tree in memory and Save puts it on disk. Names carry "/" in the document and the platform's
 * separator in memory.
 */
#include "kivo/filemanager/feature/BundleMeta.h"

#include <algorithm>
#include <climits>

#include <wx/filename.h>

#include "kivo/filemanager/feature/XmlFile.h"
#include "kivo/zip/Directory.h"

namespace Kivo::FileManager::Feature {

namespace {
const wxString kBundleRoot = wxS("bundle");
const wxString kBundleFile = wxS("file");
}  // namespace

// The bool only tells this constructor from the one for reading. The document takes ownership of
// the root, which the setters and AddFile need: without a root they do nothing.
CBundleMeta::CBundleMeta(const wxString& path, bool) : m_path(path)
{
    m_document.SetRoot(new wxXmlNode(wxXML_ELEMENT_NODE, kBundleRoot));
}

namespace {

// Leading blanks and a sign, then the digits; false when there are none. Stops growing past
// 2^32, which is out of every range asked for.
bool ParseLeadingNumber(const wxString& text, int64_t& value)
{
    size_t i = 0;
    while (i < text.length() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.length() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // Capping at 2^33 keeps value * 10 + 9 far inside 64 bits however many digits follow, and with
    // either sign the cap lies outside the 32-bit ranges the callers check.
    constexpr int64_t kPast = int64_t(1) << 33;
    value = 0;
    bool digits = false;
    for (; i < text.length() && text[i] >= '0' && text[i] <= '9'; ++i) {
        digits = true;
        value = std::min(value * 10 + (text[i].GetValue() - '0'), kPast);
    }
    if (negative)
        value = -value;
    return digits;
}

// "depCnt": unsigned up to 4294967295; a negative count in 32 bits wraps ("-1" is the
// largest); anything else is 0.
uint32_t ParseCount(const wxString& text)
{
    int64_t value = 0;
    if (!ParseLeadingNumber(text, value) || value < INT32_MIN || value > int64_t(UINT32_MAX))
        return 0;
    // The conversion is modulo 2^32, so "-2" gives 4294967294; LoadFile then fails at the first
    // numbered attribute it cannot find.
    return uint32_t(value);
}

}  // namespace

bool CBundleMeta::GetIntAttribute(const wxXmlNode* node, const wxString& name, int32_t& out)
{
    wxString text;
    if (!node || !node->GetAttribute(name, &text))
        return false;
    int64_t value = 0;
    // Text without a usable number still counts as a present attribute: out becomes 0 and the
    // result is true. Load's fallbacks of -1 therefore apply only when the attribute is missing.
    out = (!ParseLeadingNumber(text, value) || value < INT32_MIN || value > INT32_MAX) ? 0 : int32_t(value);
    return true;
}

// XML allows an attribute name once per element and this adds without looking for an earlier one,
// so each value is to be set once per document.
void CBundleMeta::SetIntAttribute(wxXmlNode* node, const wxString& name, int32_t value)
{
    if (node)
        node->AddAttribute(name, wxString::Format(wxS("%d"), int(value)));
}

// Where the separator is a backslash, "P/x" becomes "P\x"; ToSlashSeparators turns it back for
// writing.
wxString CBundleMeta::ToNativeSeparators(const wxString& path)
{
    const wxUniChar separator = wxFileName::GetPathSeparator();
    if (separator == '/')
        return path;
    wxString out = path;
    out.Replace(wxS("/"), wxString(separator));
    return out;
}

wxString CBundleMeta::ToSlashSeparators(const wxString& path)
{
    const wxUniChar separator = wxFileName::GetPathSeparator();
    if (separator == '/')
        return path;
    wxString out = path;
    out.Replace(wxString(separator), wxS("/"));
    return out;
}

wxString CBundleMeta::DescribeUnsafeName(const wxString& name)
{
    // A name ends in a file: the trailing "/" a folder entry may carry is one empty part more.
    if (name.EndsWith(wxS("/")))
        return wxS("has an empty part");
    return Kivo::Zip::DescribeUnsafeEntryName(name);
}

bool CBundleMeta::IsSafeName(const wxString& name)
{
    return DescribeUnsafeName(name).empty();
}

bool CBundleMeta::Load()
{
    // Emptied first so that a second Load does not append to the files of the first or show its
    // error.
    m_files.clear();
    m_error.clear();
    if (!LoadXmlFile(m_document, m_path))
        return false;
    const wxXmlNode* root = RootNamed(m_document, kBundleRoot);
    if (!root)
        return false;
    int32_t version = 0;
    if (!GetIntAttribute(root, wxS("version"), version) || !GetIntAttribute(root, wxS("product"), m_product) ||
        !GetIntAttribute(root, wxS("source"), m_source))
        return false;
    m_version = uint32_t(version);
    // The fallback is assigned here rather than left to the member's initial value, so a repeated
    // Load does not keep a number from the earlier one.
    if (!GetIntAttribute(root, wxS("product_version"), m_productVersion))
        m_productVersion = -1;
    if (!GetIntAttribute(root, wxS("content_version"), m_contentVersion))
        m_contentVersion = -1;
    if (!GetIntAttribute(root, wxS("isConverted"), m_isConverted))
        m_isConverted = 0;
    if (!GetIntAttribute(root, wxS("conversionCount"), m_conversionCount))
        m_conversionCount = 0;
    if (!GetIntAttribute(root, wxS("issueCount"), m_issueCount))
        m_issueCount = 0;
    const wxXmlNode* child = root->GetChildren();
    // A bundle without any file is refused, and below, a child that is not a "file" element, even
    // a comment, ends the load.
    if (!child)
        return false;
    for (; child; child = child->GetNext()) {
        if (!LoadFile(child))
            return false;
    }
    return true;
}

// One "file" element; its dependency attributes are looked up one by one, so a huge
// count costs nothing until the first missing one ends the load.
bool CBundleMeta::LoadFile(const wxXmlNode* node)
{
    if (node->GetType() != wxXML_ELEMENT_NODE || node->GetName() != kBundleFile)
        return false;
    SFile file;
    wxString name;
    if (!node->GetAttribute(wxS("name"), &name))
        return false;
    // The check works on the "/" form, so it has to run before the separators are converted.
    if (const wxString unsafe = DescribeUnsafeName(name); !unsafe.empty()) {
        m_error = wxString::Format(wxS("the file name \"%s\" %s"), Kivo::Zip::ShowEntryName(name), unsafe);
        return false;
    }
    file.m_name = ToNativeSeparators(name);
    wxString countText;
    if (!node->GetAttribute(wxS("depCnt"), &countText))
        return false;
    const uint32_t n = ParseCount(countText);
    for (uint32_t i = 0; i < n; ++i) {
        wxString dependency;
        if (!node->GetAttribute(wxString::Format(wxS("dep%u"), unsigned(i)), &dependency))
            return false;
        if (const wxString unsafe = DescribeUnsafeName(dependency); !unsafe.empty()) {
            m_error = wxString::Format(wxS("the dependency name \"%s\" of \"%s\" %s"),
                                       Kivo::Zip::ShowEntryName(dependency), Kivo::Zip::ShowEntryName(name), unsafe);
            return false;
        }
        file.m_dependencies.Add(ToNativeSeparators(dependency));
    }
    // Reached only when the name and all dependencies passed, so m_files holds no half-read file.
    m_files.push_back(std::move(file));
    return true;
}

bool CBundleMeta::Save(wxString* error) const
{
    // An object made for reading has no root until its document is loaded, so there is nothing to
    // write and the message is made here.
    if (m_document.GetRoot())
        return SaveXmlFile(m_document, m_path, error);
    if (error)
        *error = "cannot write " + m_path;
    return false;
}

// The setters change the document only; the getters go on returning what Load read.
void CBundleMeta::SetVersion(int32_t value) { SetIntAttribute(m_document.GetRoot(), wxS("version"), value); }
void CBundleMeta::SetProduct(int32_t value) { SetIntAttribute(m_document.GetRoot(), wxS("product"), value); }
void CBundleMeta::SetProductVersion(int32_t value)
{
    SetIntAttribute(m_document.GetRoot(), wxS("product_version"), value);
}
void CBundleMeta::SetContentVersion(int32_t value)
{
    SetIntAttribute(m_document.GetRoot(), wxS("content_version"), value);
}
void CBundleMeta::SetSource(int32_t value) { SetIntAttribute(m_document.GetRoot(), wxS("source"), value); }
void CBundleMeta::SetConversionCount(int32_t value)
{
    SetIntAttribute(m_document.GetRoot(), wxS("conversionCount"), value);
}
void CBundleMeta::SetIssueCount(int32_t value) { SetIntAttribute(m_document.GetRoot(), wxS("issueCount"), value); }
// Only 1 is ever written, because Load takes a missing attribute as 0.
void CBundleMeta::SetConverted() { SetIntAttribute(m_document.GetRoot(), wxS("isConverted"), 1); }

void CBundleMeta::AddFile(const wxString& name, const wxArrayString& dependencies)
{
    wxXmlNode* root = m_document.GetRoot();
    if (!root)
        return;
    auto* file = new wxXmlNode(wxXML_ELEMENT_NODE, kBundleFile);
    file->AddAttribute(wxS("name"), ToSlashSeparators(name));
    // The count must match the numbered attributes that follow, since LoadFile asks for each from
    // dep0 up to one below it. Two dependencies give depCnt 2, dep0 and dep1.
    file->AddAttribute(wxS("depCnt"), wxString::Format(wxS("%zu"), dependencies.size()));
    for (size_t i = 0; i < dependencies.size(); ++i)
        file->AddAttribute(wxString::Format(wxS("dep%zu"), i), ToSlashSeparators(dependencies[i]));
    // The root takes ownership of the new node.
    root->AddChild(file);
}

}  // namespace Kivo::FileManager::Feature
