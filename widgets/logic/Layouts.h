#pragma once
// The embedded layout documents: which there are, in the order the start-up registers them,
// their root objects and images, the names under which they live in the toolkit's memory
// file system, and a reader that describes a document from its embedded bytes (parsed with
// wxXML, image sizes from the PNG and XPM headers; no display needed).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Widgets {

struct SLayoutImage {
    std::string m_name;      // the name the document uses, "icons_..."
    std::string m_resource;  // the embedded file
    int m_width = 0;
    int m_height = 0;
};

struct SLayoutDocument {
    std::string m_loader;  // InitXmlResource_<document>
    std::string m_document;
    std::string m_rootClass;
    std::string m_rootId;
    std::string m_title;  // dialogs and the frame only
    std::vector<SLayoutImage> m_images;
};

class CLayoutNames {
public:
    // The memory file system folder, and the prefix that reaches it.
    static constexpr const char* kFolder = "XRC_resource/";
    static constexpr const char* kMemoryPrefix = "memory:";
    static constexpr const char* kSeparator = "$";
    static constexpr const char* kToken = "vask";

    // "<document>$vask_<document>.xrc"
    static std::string StoredDocument(const std::string& document);
    // "<document>$<image>": what a document writes to refer to its image.
    static std::string StoredImage(const std::string& document, const std::string& image);
    // The embedded file of a document: "layouts/<document>.xrc".
    static std::string DocumentResource(const std::string& document);
};

// The 22 documents, in the order of their loaders at start-up.
const std::vector<SLayoutDocument>& LayoutDocuments();

struct SLayoutImageInfo {
    std::string m_name;
    std::string m_stored;
    bool m_found = false;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
};

struct SLayoutInfo {
    std::string m_stored;
    bool m_parsed = false;
    std::string m_version;  // of the resource element
    std::string m_rootClass;
    std::string m_rootName;
    std::string m_title;
    std::string m_encoding;
    std::vector<SLayoutImageInfo> m_images;
};

// What the embedded bytes of the document hold.
SLayoutInfo InspectLayout(const SLayoutDocument& document);

// Width and height from an XPM's values line; false when the text is no XPM.
bool ReadXpmSize(const unsigned char* data, size_t size, uint32_t& width, uint32_t& height);

}  // namespace Widgets
