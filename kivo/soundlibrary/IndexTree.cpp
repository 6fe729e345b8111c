/*
 * Builds the element tree in flat arrays that refer to each other by index, with names and values
 * in one text pool. Expat's callbacks and the copy from a wxXmlDocument both go through Open and
 * Close, so the links are made in one place whichever parser reads the document. Each load clears
 * the tree, tries expat first, and on failure starts again with the toolkit. Finish decides
 * whether the result is kept or emptied. Pointers and views handed out by the accessors last only
 * until the tree is filled again.
 */
#include "kivo/soundlibrary/IndexTree.h"

#include <cstring>
#include <limits>

#include <expat.h>
#include <wx/file.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>
#include <wx/xml/xml.h>

#include "kivo/filesystem/InputFile.h"

namespace Kivo::SoundLibrary {

namespace {

// The first argument is the pointer set with XML_SetUserData. The strings belong to expat and last
// only for the callback, so Open copies them.
void XMLCALL OnStart(void* tree, const XML_Char* name, const XML_Char** attributes)
{
    static_cast<CIndexTree*>(tree)->Open(name, attributes);
}

void XMLCALL OnEnd(void* tree, const XML_Char*)
{
    static_cast<CIndexTree*>(tree)->Close();
}

// One expat parser feeding a tree.
class CExpatParser {
public:
    // Creation can fail. Buffer then returns null, and callers must check that before they call
    // ParseBuffer. The tree is held by address and has to outlive the parser.
    explicit CExpatParser(CIndexTree& tree) : m_parser(XML_ParserCreate(nullptr))
    {
        if (!m_parser)
            return;
        XML_SetUserData(m_parser, &tree);
        XML_SetElementHandler(m_parser, OnStart, OnEnd);
    }
    ~CExpatParser()
    {
        if (m_parser)
            XML_ParserFree(m_parser);
    }
    // The destructor frees the handle, so a copy would free it twice.
    CExpatParser(const CExpatParser&) = delete;
    CExpatParser& operator=(const CExpatParser&) = delete;

    // The parser's own input buffer of that many bytes, or null.
    void* Buffer(size_t size) const
    {
        // Expat takes lengths as int; a larger size is refused here rather than cut by the cast.
        return m_parser && size <= size_t(std::numeric_limits<int>::max()) ? XML_GetBuffer(m_parser, int(size))
                                                                            : nullptr;
    }
    // Parses the whole document from the parser's buffer.
    bool ParseBuffer(size_t size) { return XML_ParseBuffer(m_parser, int(size), XML_TRUE) == XML_STATUS_OK; }

private:
    XML_Parser m_parser;
};

}  // namespace

void CIndexTree::Clear()
{
    m_elements.clear();
    m_attributes.clear();
    m_pool.clear();
    m_open.clear();
    m_lastChild.clear();
    m_overflow = false;
}

uint32_t CIndexTree::Store(std::string_view text, uint32_t& length)
{
    const size_t offset = m_pool.size();
    // Counts the NUL as well, so every stored offset and length fits 32 bits. In an empty pool
    // "ostrel" gets offset 0 and length 6, and the next text starts at 7. After an overflow the
    // returned zeros are mere fillers, since Finish discards the tree.
    if (offset + text.size() + 1 > std::numeric_limits<uint32_t>::max()) {
        m_overflow = true;
        length = 0;
        return 0;
    }
    m_pool.append(text);
    m_pool.push_back('\0');
    length = uint32_t(text.size());
    return uint32_t(offset);
}

void CIndexTree::Open(const char* name, const char** attributes)
{
    if (m_overflow)
        return;
    // Elements are numbered in the order they open, so the root is 0 and a parent comes before its
    // children. Indices are used because growth of the vector would invalidate pointers.
    const auto index = uint32_t(m_elements.size());
    SElement element;
    element.name = Store(name, element.nameLength);
    element.firstAttribute = uint32_t(m_attributes.size());
    // Names and values alternate, and a null pointer ends the array. An element's attributes are
    // stored in one run, so a start and a count describe them.
    for (const char** a = attributes; *a; a += 2) {
        SAttribute attribute;
        attribute.name = Store(a[0], attribute.nameLength);
        attribute.value = Store(a[1], attribute.valueLength);
        m_attributes.push_back(attribute);
    }
    element.attributeCount = uint32_t(m_attributes.size()) - element.firstAttribute;
    if (!m_open.empty()) {
        // With root 0 and children 1 and 2, opening 1 sets the root's firstChild, and opening 2
        // sets the next of 1. The reference must be written before the push_back below, which may
        // move the vector.
        uint32_t& last = m_lastChild.back();
        if (last == kNone)
            m_elements[m_open.back()].firstChild = index;
        else
            m_elements[last].next = index;
        last = index;
    }
    m_elements.push_back(element);
    m_open.push_back(index);
    m_lastChild.push_back(kNone);
}

void CIndexTree::Close()
{
    if (m_overflow)
        return;
    // Both stacks grow and shrink together, so their tops describe the same open element.
    m_open.pop_back();
    m_lastChild.pop_back();
}

void CIndexTree::Reserve(size_t documentSize)
{
    // Generous guesses: untouched capacity costs no memory, regrowth costs copies.
    m_pool.reserve(documentSize);
    // At 24 bytes an element, the largest accepted file of 64 MiB reserves 48 MiB of address space
    // here.
    m_elements.reserve(documentSize / 32);
    m_attributes.reserve(documentSize / 16);
}

bool CIndexTree::Finish(bool parsed)
{
    // The stacks serve only while building, and an aborted parse can leave entries in them. A true
    // result also promises a root.
    m_open.clear();
    m_lastChild.clear();
    if (parsed && !m_overflow && !m_elements.empty())
        return true;
    Clear();
    return false;
}

bool CIndexTree::Parse(const char* data, size_t size)
{
    Clear();
    Reserve(size);
    CExpatParser parser(*this);
    void* buffer = parser.Buffer(size);
    // An empty input may come with a null pointer, which memcpy must not receive even for zero
    // bytes.
    if (buffer && size)
        std::memcpy(buffer, data, size);
    if (Finish(buffer && parser.ParseBuffer(size)))
        return true;
    // The toolkit also reads the encodings expat leaves to its caller; any other document
    // it refuses as well.
    wxLogNull quiet;
    // The stream reads the caller's bytes in place, so they must stay valid until the toolkit is
    // done.
    wxMemoryInputStream stream(data, size);
    return ParseWithToolkit(stream);
}

bool CIndexTree::ParseWithToolkit(wxInputStream& stream)
{
    // Removes anything an earlier attempt left, so elements of two parses can't mix.
    Clear();
    wxXmlDocument document;
    if (!stream.IsOk() || !document.Load(stream, "UTF-8") || !document.GetRoot())
        return false;
    Assign(*document.GetRoot());
    return Finish(true);
}

bool CIndexTree::LoadFile(const wxString& path)
{
    Clear();
    wxLogNull quiet;
    // A regular file the parser can hold; anything else is never opened.
    const auto check = Kivo::FileSystem::CheckInputFile(path, uint64_t(kMaxIndexBytes));
    if (check.result != Kivo::FileSystem::EInputFile::kOk)
        return false;
    {
        // Read straight into the parser's buffer.
        wxFile file(path);
        const wxFileOffset length = file.IsOpened() ? file.Length() : wxInvalidOffset;
        if (length >= 0) {
            Reserve(size_t(length));
            CExpatParser parser(*this);
            void* buffer = parser.Buffer(size_t(length));
            // The failure value is negative and length is not, so a missing buffer and a short
            // read both fail the comparison below, and ParseBuffer is not reached.
            const ssize_t read = buffer ? file.Read(buffer, size_t(length)) : wxInvalidOffset;
            if (Finish(read == length && parser.ParseBuffer(size_t(read))))
                return true;
        }
    }
    // Opened afresh from the start; the block above has already closed its file and freed its
    // parser.
    wxFileInputStream stream(path);
    return ParseWithToolkit(stream);
}

void CIndexTree::Assign(const wxXmlNode& root)
{
    Clear();
    OpenNode(root);
    // Depth first without recursion: the next child still to visit at each open level.
    std::vector<const wxXmlNode*> pending{root.GetChildren()};
    // Each entry stands for one open element, the root included, so every pop is paired with a
    // Close.
    while (!pending.empty()) {
        const wxXmlNode* child = pending.back();
        while (child && child->GetType() != wxXML_ELEMENT_NODE)
            child = child->GetNext();
        if (!child) {
            Close();
            pending.pop_back();
            continue;
        }
        // Has to move on to the sibling before the push_back, after which back() is the new
        // child's level.
        pending.back() = child->GetNext();
        OpenNode(*child);
        pending.push_back(child->GetChildren());
    }
}

void CIndexTree::OpenNode(const wxXmlNode& node)
{
    std::vector<std::string> texts;
    texts.push_back(node.GetName().utf8_string());
    for (const wxXmlAttribute* a = node.GetAttributes(); a; a = a->GetNext()) {
        texts.push_back(a->GetName().utf8_string());
        texts.push_back(a->GetValue().utf8_string());
    }
    // Pointers are collected only once all the strings are in place, because growth of the texts
    // vector can move them and leave c_str() results dangling.
    std::vector<const char*> attributes;
    for (size_t i = 1; i < texts.size(); ++i)
        attributes.push_back(texts[i].c_str());
    attributes.push_back(nullptr);
    Open(texts[0].c_str(), attributes.data());
}

size_t CIndexTree::ChildCount(const SElement& element) const
{
    size_t count = 0;
    // Follows the sibling chain, so the cost grows with the number of children; deeper descendants
    // are not counted.
    for (const SElement* child = FirstChild(element); child; child = Next(*child))
        ++count;
    return count;
}

std::string_view CIndexTree::Attribute(const SElement& element, std::string_view name,
                                       std::string_view fallback) const
{
    // A linear search over the element's own run of attributes. The fallback is returned as given,
    // so it has a NUL after it only if the caller's text does.
    for (uint32_t i = 0; i < element.attributeCount; ++i) {
        const SAttribute& attribute = m_attributes[element.firstAttribute + i];
        if (Text(attribute.name, attribute.nameLength) == name)
            return Text(attribute.value, attribute.valueLength);
    }
    return fallback;
}

}  // namespace Kivo::SoundLibrary
