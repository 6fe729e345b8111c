#pragma once
// A compact read-only element tree of an XML document: element names and attribute values
// as UTF-8 in one text pool, no text nodes. Built straight from expat, so a large index
// costs no per-node objects and no wide strings; a document expat alone cannot read (an
// encoding it does not know) goes through wxXmlDocument and is copied in.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <wx/string.h>

class wxInputStream;
class wxXmlNode;

namespace Kivo::SoundLibrary {

// The largest index document read or fetched.
inline constexpr int64_t kMaxIndexBytes = int64_t(64) << 20;

class CIndexTree {
public:
    struct SElement {
        uint32_t name = 0;  // pool offset of a NUL-terminated text
        uint32_t nameLength = 0;
        uint32_t firstAttribute = 0;
        uint32_t attributeCount = 0;
        uint32_t firstChild = kNone;
        uint32_t next = kNone;
    };

    static constexpr uint32_t kNone = UINT32_MAX;

    // False when the bytes are not a well-formed document; the tree is then empty.
    bool Parse(const char* data, size_t size);
    // False when the file is missing or not a well-formed document.
    bool LoadFile(const wxString& path);
    // The elements of a toolkit tree.
    void Assign(const wxXmlNode& root);

    const SElement* Root() const { return m_elements.empty() ? nullptr : &m_elements[0]; }
    const SElement* FirstChild(const SElement& element) const { return At(element.firstChild); }
    const SElement* Next(const SElement& element) const { return At(element.next); }
    size_t ChildCount(const SElement& element) const;
    std::string_view Name(const SElement& element) const { return Text(element.name, element.nameLength); }
    // The value of the first attribute of that name, or fallback. A found value is
    // NUL-terminated.
    std::string_view Attribute(const SElement& element, std::string_view name, std::string_view fallback) const;

    // Tree building (the parser's callbacks).
    void Open(const char* name, const char** attributes);
    void Close();

private:
    struct SAttribute {
        uint32_t name = 0;
        uint32_t nameLength = 0;
        uint32_t value = 0;
        uint32_t valueLength = 0;
    };

    const SElement* At(uint32_t index) const { return index == kNone ? nullptr : &m_elements[index]; }
    std::string_view Text(uint32_t offset, uint32_t length) const { return {m_pool.data() + offset, length}; }
    // Copies the text with a NUL after it; its offset and length.
    uint32_t Store(std::string_view text, uint32_t& length);
    void Clear();
    void Reserve(size_t documentSize);
    // Ends a parse; false, with the tree emptied, when it failed.
    bool Finish(bool parsed);
    bool ParseWithToolkit(wxInputStream& stream);
    void OpenNode(const wxXmlNode& node);

    std::vector<SElement> m_elements;
    std::vector<SAttribute> m_attributes;
    std::string m_pool;
    // Open elements and the last child of each, while building.
    std::vector<uint32_t> m_open;
    std::vector<uint32_t> m_lastChild;
    bool m_overflow = false;  // the text pool outgrew its 32-bit offsets
};

}  // namespace Kivo::SoundLibrary
