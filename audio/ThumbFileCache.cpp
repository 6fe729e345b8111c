/*
 * Keeps computed waveform overviews in a list searched by media id, building one on the first
 * request.
 */
#include "audio/ThumbFileCache.h"

#include <algorithm>

#include "kivo/app/Services.h"

namespace NAudio {

CThumbFileCache& GetThumbFileCache()
{
    static CThumbFileCache standIn;
    return Kivo::TService<CThumbFileCache>::GetOr(standIn);
}

std::shared_ptr<CAThumbFile> CThumbFileCache::GetThumbFile(uint32_t mediaId, const wxString& fullPath)
{
    // The id alone decides a match; fullPath matters only when a new overview is made.
    for (const auto& e : m_entries)
        if (e->GetMediaId() == mediaId)
            return e;
    auto thumb = std::make_shared<CAThumbFile>(mediaId, fullPath);
    thumb->Build();
    m_entries.push_back(thumb);
    return thumb;
}

void CThumbFileCache::OnProjectChange(const std::function<bool(uint32_t)>& isRemoved)
{
    // Callers that still hold the shared pointer keep their overview alive after it leaves the
    // list.
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [&](const auto& e) { return isRemoved(e->GetMediaId()); }),
                    m_entries.end());
}

}  // namespace NAudio
