#pragma once
// What a project file on disk held when this program last read or wrote it: its size and a
// hash of its bytes. A later stamp that differs means another program changed the file.

#include <cstddef>
#include <cstdint>

#include <wx/string.h>

namespace Project {

struct SFileStamp {
    bool m_exists = false;    // false: no file at the path
    bool m_readable = false;  // false: the file could not be read (never equal to another stamp)
    uint64_t m_size = 0;
    uint64_t m_hash = 14695981039346656037ull;  // FNV-1a over the bytes

    // The next bytes of the file, in order.
    void Add(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) {
            m_hash = (m_hash ^ p[i]) * 1099511628211ull;
        }
        m_size += size;
    }

    // Both stamps describe the same readable bytes.
    bool SameAs(const SFileStamp& other) const
    {
        return m_exists && m_readable && other.m_exists && other.m_readable && m_size == other.m_size &&
               m_hash == other.m_hash;
    }
};

// Reads the file at path (at most the largest project file) into a stamp.
SFileStamp StampFile(const wxString& path);

}  // namespace Project
