#pragma once
// The meta document at the root of a bundle archive ("meta.xml"): a "bundle" element
// whose attributes describe the bundle and whose "file" children name its files and their
// dependencies as "/"-separated paths below the bundle folder (first component: the
// partition folder). The caller builds the path. GUI thread.

#include <cstdint>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/xml/xml.h>

namespace Kivo::FileManager::Feature {

class CBundleMeta {
public:
    struct SFile {
        wxString m_name;             // platform separators
        wxArrayString m_dependencies;
    };

    // For reading: empty, bound to the path.
    explicit CBundleMeta(const wxString& path) : m_path(path) {}
    // For writing: a root "bundle" without attributes or children; nothing is written.
    static CBundleMeta Create(const wxString& path) { return CBundleMeta(path, true); }
    CBundleMeta(const CBundleMeta&) = delete;
    CBundleMeta& operator=(const CBundleMeta&) = delete;

    // Values and files are meaningful only after a successful load; a load failing part
    // way leaves what was read so far. A name or dependency that could lead out of the
    // unpack folder fails the load.
    bool Load();
    // Why the last Load failed when it refused a name ("the file name "../x" has a ".."
    // part, ..."); empty otherwise.
    const wxString& GetError() const { return m_error; }
    // Through a temporary file; error gets the reason on failure.
    bool Save(wxString* error = nullptr) const;

    uint32_t GetVersion() const { return m_version; }
    int32_t GetProduct() const { return m_product; }
    int32_t GetProductVersion() const { return m_productVersion; }
    int32_t GetContentVersion() const { return m_contentVersion; }
    int32_t GetSource() const { return m_source; }
    bool IsConverted() const { return m_isConverted != 0; }
    int32_t GetConversionCount() const { return m_conversionCount; }
    int32_t GetIssueCount() const { return m_issueCount; }
    const std::vector<SFile>& GetFiles() const { return m_files; }

    // Each appends its attribute to the root (never replaces).
    void SetVersion(int32_t value);
    void SetProduct(int32_t value);
    void SetProductVersion(int32_t value);
    void SetContentVersion(int32_t value);
    void SetSource(int32_t value);
    void SetConversionCount(int32_t value);
    void SetIssueCount(int32_t value);
    void SetConverted();
    void AddFile(const wxString& name, const wxArrayString& dependencies);

    // Leading blanks and a sign, then digits; anything after them is ignored ("12abc" is
    // 12). No digits or a number outside 32 bits gives 0. False (out unchanged) when the
    // attribute is missing.
    static bool GetIntAttribute(const wxXmlNode* node, const wxString& name, int32_t& out);
    static void SetIntAttribute(wxXmlNode* node, const wxString& name, int32_t value);
    static wxString ToNativeSeparators(const wxString& path);
    static wxString ToSlashSeparators(const wxString& path);
    // A "/"-separated relative path an archive entry of a file may carry: no empty, "." or
    // ".." component, colon, backslash, NUL or control character.
    static bool IsSafeName(const wxString& name);
    // What IsSafeName refuses in name, as the end of a sentence; empty for a safe name.
    static wxString DescribeUnsafeName(const wxString& name);

private:
    CBundleMeta(const wxString& path, bool /*create*/);
    bool LoadFile(const wxXmlNode* node);

    wxXmlDocument m_document;
    wxString m_path;
    wxString m_error;
    int32_t m_isConverted = 0;
    int32_t m_conversionCount = 0;
    int32_t m_issueCount = 0;
    uint32_t m_version = 0;
    int32_t m_product = 0;
    int32_t m_productVersion = -1;
    int32_t m_contentVersion = -1;
    int32_t m_source = 0;
    std::vector<SFile> m_files;
};

}  // namespace Kivo::FileManager::Feature
