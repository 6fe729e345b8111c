#pragma once
// The audio engine's caches as the project model sees them. The audio engine
// installs its implementation at start-up; until then a do-nothing one answers.
// GUI thread only.

namespace Project {

class CStroke;
class CMediaFile;

class IAudioCaches {
public:
    virtual ~IAudioCaches() = default;
    // Empties the stroke cache, the thumbnail cache and the media-buffer cache.
    virtual void ClearAudioCaches() = 0;
    // Empties the pitch-estimate cache (keyed by stroke id).
    virtual void ClearPitchCache() = 0;
    // Drops one stroke id's pitch estimate when present.
    virtual void RemoveFromPitchCache(int strokeId) = 0;
    // Makes sure the stroke's rendering is cached.
    virtual void FindStroke(const CStroke& stroke) = 0;
    // Makes sure the media file's overview thumbnail exists.
    virtual void GetThumbFile(const CMediaFile& mediaFile) = 0;
};

class CNullAudioCaches : public IAudioCaches {
public:
    void ClearAudioCaches() override {}
    void ClearPitchCache() override {}
    void RemoveFromPitchCache(int) override {}
    void FindStroke(const CStroke&) override {}
    void GetThumbFile(const CMediaFile&) override {}
};

// The installed caches (a service of the registry, kivo/app/Services.h), or the shared
// do-nothing instance.
IAudioCaches& GetAudioCaches();
// Installs an implementation (not owned); nullptr restores the do-nothing one.
void SetAudioCaches(IAudioCaches* caches);

}  // namespace Project
