#include "audio/StrokeCache.h"

#include <algorithm>

#include "kivo/app/Services.h"

namespace NAudio {

CStrokeCache* GetStrokeCache()
{
    return Kivo::TService<CStrokeCache>::Get();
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
    if (auto e = Find(strokeId))
        return e;
    Trim();
    auto stroke = std::make_shared<CAStroke>(project, strokeId, "StrokeCache");
    m_total += stroke->GetMemorySize();
    m_entries.push_back(stroke);
    m_renderer->Add(stroke);
    return stroke;
}

std::shared_ptr<CAStroke> CStrokeCache::GetStrokeCopy(const IProjectAccess& project, uint32_t strokeId)
{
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
