#include "project/ReadArena.h"

#include <atomic>
#include <cstdint>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Parts of a chunk not handed out, and objects freed, stay unreadable under the sanitizer.
#define ARENA_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ARENA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ARENA_POISON(p, n) ((void)(p), (void)(n))
#define ARENA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace Project {

// A chunk's count holds one for each live object in it and one for the arena while it
// carves from the chunk.
struct CReadArena::SChunk {
    std::atomic<size_t> m_live;
};

namespace {

// Each object is preceded by the chunk it lies in (null for a heap block of its own) and
// its size with this header.
constexpr size_t kHeader = 16;
// Below the heap's mapping threshold, so that chunks of one read reuse those of the last.
constexpr size_t kChunkBytes = 64 * 1024;
constexpr size_t kChunkStart = 16;  // the SChunk, rounded up to the alignment
// Larger objects take a heap block of their own.
constexpr size_t kLargest = kChunkBytes / 8;

static_assert(sizeof(CReadArena::SChunk) <= kChunkStart);

thread_local CReadArena* t_current = nullptr;

constexpr size_t RoundUp(size_t size)
{
    return (size + 15) & ~size_t{15};
}

void ReleaseChunk(CReadArena::SChunk* chunk) noexcept
{
    if (chunk->m_live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        ARENA_UNPOISON(chunk, kChunkBytes);
        chunk->~SChunk();
        ::operator delete(chunk);
    }
}

}  // namespace

CReadArena::CReadArena() : m_outer(t_current)
{
    t_current = this;
}

CReadArena::~CReadArena()
{
    t_current = m_outer;
    if (m_chunk) {
        ReleaseChunk(m_chunk);
    }
}

void* CReadArena::Carve(size_t size)
{
    if (static_cast<size_t>(m_end - m_next) < size) {
        // The new chunk is taken before the old one is let go: a failure leaves the arena
        // as it was.
        void* memory = ::operator new(kChunkBytes);
        SChunk* chunk = ::new (memory) SChunk{{1}};
        ARENA_POISON(static_cast<char*>(memory) + kChunkStart, kChunkBytes - kChunkStart);
        if (m_chunk) {
            ReleaseChunk(m_chunk);
        }
        m_chunk = chunk;
        m_next = static_cast<char*>(memory) + kChunkStart;
        m_end = static_cast<char*>(memory) + kChunkBytes;
    }
    char* block = m_next;
    m_next += size;
    ARENA_UNPOISON(block, size);
    m_chunk->m_live.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void* CReadArena::Allocate(size_t size)
{
    const size_t total = RoundUp(size) + kHeader;
    char* block;
    SChunk* chunk = nullptr;
    if (CReadArena* arena = t_current; arena && total <= kLargest) {
        block = static_cast<char*>(arena->Carve(total));
        chunk = arena->m_chunk;
    } else {
        block = static_cast<char*>(::operator new(total));
    }
    *reinterpret_cast<SChunk**>(block) = chunk;
    reinterpret_cast<size_t*>(block)[1] = total;
    return block + kHeader;
}

void CReadArena::Free(void* p) noexcept
{
    if (!p) {
        return;
    }
    char* block = static_cast<char*>(p) - kHeader;
    SChunk* chunk = *reinterpret_cast<SChunk**>(block);
    if (chunk) {
        ARENA_POISON(block, reinterpret_cast<size_t*>(block)[1]);
        ReleaseChunk(chunk);
    } else {
        ::operator delete(block);
    }
}

}  // namespace Project
