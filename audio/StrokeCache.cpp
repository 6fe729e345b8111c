/*
 * Keeps the shared audio strokes in a list ordered by use and pairs each entry with work in the
 * background renderer. Lookup moves a hit to the back or appends a new stroke, and Trim evicts
 * from the front. Entries are shared pointers, so a stroke taken out of the list lives on while a
 * caller holds it. The renderer is told of each removal before the list lets go.
 */
#include "audio/StrokeCache.h"

#include <algorithm>

#if __has_include(<unistd.h>)
#include <unistd.h>
#endif

#include "kivo/app/Services.h"

namespace NAudio {

CStrokeCache* GetStrokeCache()
{
    return Kivo::TService<CStrokeCache>::Get();
}

uint64_t DefaultStrokeCacheBudget()
{
    uint64_t physical = uint64_t(8) << 30;  // when the system does not tell
#if defined(_SC_PHYS_PAGES) && defined(_SC_PAGESIZE)
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // Widened before multiplying so the product is formed in 64 bits; 16 GiB of memory gives a 4
    // GiB budget.
    if (pages > 0 && pageSize > 0)
        physical = uint64_t(pages) * uint64_t(pageSize);
#endif
    return physical / 4;
}

CStrokeCache::CStrokeCache() : m_renderer(std::make_unique<CStrokeRenderer>(this))
{
}

CStrokeCache::~CStrokeCache()
{
    for (const auto& e : m_entries)
        m_renderer->Remove(e);
    m_entries.clear();
    m_total = 0;
    m_renderer.reset();
}

uint64_t CStrokeCache::SumMemory() const
{
    uint64_t total = 0;
    for (const auto& e : m_entries)
        total += e->GetMemorySize();
    return total;
}

std::shared_ptr<CAStroke> CStrokeCache::Find(uint32_t strokeId) const
{
    for (const auto& e : m_entries)
        if (e->GetStrokeId() == strokeId)
            return e;
    return nullptr;
}

std::shared_ptr<CAStroke> CStrokeCache::Lookup(const IProjectAccess& project, uint32_t strokeId)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [strokeId](const auto& e) { return e->GetStrokeId() == strokeId; });
    if (it != m_entries.end()) {
        // With entries A, B, C, a request for A leaves B, C, A.
        std::rotate(it, it + 1, m_entries.end());  // now the most recently used
        return m_entries.back();
    }
    // Trimming comes before the new stroke joins the list, so this call cannot evict the stroke it
    // is about to return.
    Trim();
    auto stroke = std::make_shared<CAStroke>(project, strokeId, "StrokeCache");
    m_total += stroke->GetMemorySize();
    m_entries.push_back(stroke);
    m_renderer->Add(stroke);
    return stroke;
}

std::shared_ptr<CAStroke> CStrokeCache::GetStrokeCopy(const IProjectAccess& project, uint32_t strokeId)
{
    // The clone is not entered in the list, so its memory is not counted against the budget; the
    // lookup still marks the shared stroke as recently used.
    return Lookup(project, strokeId)->Clone();
}

void CStrokeCache::Remove(const std::shared_ptr<CAStroke>& entry)
{
    auto it = std::find(m_entries.begin(), m_entries.end(), entry);
    if (it == m_entries.end())
        return;
    const std::shared_ptr<CAStroke> keep = entry;  // the caller may pass the list's own reference
    m_renderer->Remove(keep);
    m_entries.erase(it);
    ++m_removals;
    m_total = SumMemory();
}

void CStrokeCache::Trim()
{
    // Summed afresh because strokes gain memory as they render. With a budget of 100 and sizes 60,
    // 50, 30, the total of 140 drops the first entry and stops at 80.
    m_total = SumMemory();
    while (m_total > m_budget && !m_entries.empty())
        Remove(m_entries.front());
}

void CStrokeCache::Clear()
{
    for (const auto& e : m_entries)
        m_renderer->Remove(e);
    m_entries.clear();
    m_total = 0;
    // Counted as a removal so that a walk in OnProjectChange checks its remaining entries against
    // the list.
    ++m_removals;
}

void CStrokeCache::OnProjectChange(const IProjectAccess& project, const IChangeSet& changes)
{
    // A restart renders at once and may trim the list, so walk a snapshot of it. Only a
    // removal takes an entry out: the list is searched once there has been one.
    const auto snapshot = m_entries;
    const uint64_t removals = m_removals;
    for (const auto& e : snapshot) {
        if (m_removals != removals && std::find(m_entries.begin(), m_entries.end(), e) == m_entries.end())
            continue;
        if (changes.IsStrokeRemoved(e->GetStrokeId()))
            Remove(e);
        else if (e->Refresh(project, changes))
            m_renderer->Restart(e);
    }
}

}  // namespace NAudio
