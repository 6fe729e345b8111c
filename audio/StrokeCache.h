#pragma once
// One shared audio stroke per project stroke for the whole process (GUI thread): created on
// first request, kept up to date with every project change, rendered in the background and
// dropped least recently requested first when the rendered frames exceed the memory budget.
// A stroke takes no render memory until it is rendered.

#include <memory>
#include <vector>

#include "audio/StrokeRenderer.h"

namespace NAudio {

// The default memory budget of the stroke cache: a quarter of the physical memory.
uint64_t DefaultStrokeCacheBudget();

class CStrokeCache : public IStrokeRenderer {
public:
    CStrokeCache();
    ~CStrokeCache() override;
    CStrokeCache(const CStrokeCache&) = delete;
    CStrokeCache& operator=(const CStrokeCache&) = delete;

    // The cached stroke, created (and queued for rendering) when missing; either way it
    // becomes the most recently used.
    std::shared_ptr<CAStroke> Lookup(const IProjectAccess& project, uint32_t strokeId);
    // The cached stroke if there is one, without creating it.
    std::shared_ptr<CAStroke> Find(uint32_t strokeId) const;
    // A private copy of the cached stroke, for readers that need their own settings/position.
    std::shared_ptr<CAStroke> GetStrokeCopy(const IProjectAccess& project, uint32_t strokeId);
    void Remove(const std::shared_ptr<CAStroke>& entry);
    void Trim();
    void Clear();
    void OnProjectChange(const IProjectAccess& project, const IChangeSet& changes);
    void SetBackgroundRendering(bool on) { m_renderer->SetEnabled(on); }
    void OnStrokeRendered() override { Trim(); }

    void SetMemoryBudget(uint64_t bytes) { m_budget = bytes; }
    uint64_t GetMemoryBudget() const { return m_budget; }
    uint64_t GetMemoryTotal() const { return m_total; }
    const std::vector<std::shared_ptr<CAStroke>>& GetEntries() const { return m_entries; }
    CStrokeRenderer& GetRenderer() { return *m_renderer; }

private:
    uint64_t SumMemory() const;

    std::vector<std::shared_ptr<CAStroke>> m_entries;  // least recently used first
    uint64_t m_budget = DefaultStrokeCacheBudget();
    uint64_t m_total = 0;
    uint64_t m_removals = 0;  // entries taken out of the list so far
    std::unique_ptr<CStrokeRenderer> m_renderer;
};

// The installed stroke cache (a service of the registry, kivo/app/Services.h), or null.
CStrokeCache* GetStrokeCache();

}  // namespace NAudio
