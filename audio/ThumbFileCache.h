#pragma once
// One waveform overview per media file, kept for the process (GUI thread).

#include <functional>
#include <memory>
#include <vector>

#include "audio/ThumbFile.h"

namespace NAudio {

class CThumbFileCache {
public:
    // The overview of the media file, made and computed at once when missing.
    std::shared_ptr<CAThumbFile> GetThumbFile(uint32_t mediaId, const wxString& fullPath);
    // Drops the overviews of media files the change removed.
    void OnProjectChange(const std::function<bool(uint32_t mediaId)>& isRemoved);
    void Clear() { m_entries.clear(); }
    const std::vector<std::shared_ptr<CAThumbFile>>& GetEntries() const { return m_entries; }

private:
    std::vector<std::shared_ptr<CAThumbFile>> m_entries;
};

// The installed thumb-file cache (a service of the registry, kivo/app/Services.h), or a
// shared one made on first use while none is installed.
CThumbFileCache& GetThumbFileCache();

}  // namespace NAudio
