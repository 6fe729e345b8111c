#pragma once
// Memory for the many small objects one project read makes (value blocks, strokes, media
// files, texts): while a CReadArena lives on a thread, such objects are carved from large
// chunks instead of one heap block each. Each chunk counts the objects in it and goes back
// to the heap when the last of them is freed (on any thread); outside a read the same calls
// take single heap blocks.

#include <cstddef>

namespace Project {

class CReadArena {
public:
    // Becomes the current arena of this thread (until it ends; arenas nest).
    CReadArena();
    ~CReadArena();
    CReadArena(const CReadArena&) = delete;
    CReadArena& operator=(const CReadArena&) = delete;

    // size bytes aligned to 16, from the current arena of this thread or the heap. Throws
    // std::bad_alloc as operator new does.
    static void* Allocate(size_t size);
    // Frees what Allocate gave, on any thread; null is ignored.
    static void Free(void* p) noexcept;

    struct SChunk;

private:
    SChunk* m_chunk = nullptr;
    char* m_next = nullptr;
    char* m_end = nullptr;
    CReadArena* m_outer = nullptr;

    void* Carve(size_t size);
};

}  // namespace Project
