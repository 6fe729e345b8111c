#pragma once
// The program's embedded resources: every file under resources/ (icons, and later layouts,
// images and cursors), compiled in as bytes and found by its path relative to resources/,
// for example "icons/icon-02-16.png". Nothing is read from disk at run time.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Resources {

struct SResource {
    const char* m_name;
    const unsigned char* m_data;
    size_t m_size;
};

// The resource of that name, or nullptr.
const SResource* Find(std::string_view name);
// Every resource, sorted by name.
const SResource* Begin();
const SResource* End();

// Width and height from a PNG's header; false when the bytes are not a PNG.
bool ReadPngSize(const unsigned char* data, size_t size, uint32_t& width, uint32_t& height);

}  // namespace Resources
