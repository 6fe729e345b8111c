#pragma once
// The rendering chain over the project document: read access to a CProject, its change
// sets, and the audio caches the project clears when it is created, opened or closed.
// GUI thread only.

#include <vector>

#include "audio/MediaPath.h"
#include "audio/ProjectAccess.h"
#include "audio/StrokeCache.h"
#include "project/AudioCaches.h"
#include "project/Project.h"
#include "project/SyncInfo.h"

namespace NAudio {

class CProjectAccess : public IProjectAccess {
public:
    explicit CProjectAccess(const Project::CProject& project) : m_project(project) {}
    bool HasStroke(uint32_t strokeId) const override;
    double GetStrokeParam(uint32_t strokeId, int param) const override;
    int GetStrokeZoneId(uint32_t strokeId) const override;
    double GetStrokeZoneParam(uint32_t strokeId, int param) const override;
    double GetInstrumentParam(int param) const override;
    wxString GetStrokeMediaPath(uint32_t strokeId) const override;

private:
    const Project::CStroke* Stroke(uint32_t strokeId) const;
    const Project::CZone* Zone(uint32_t strokeId) const;

    const Project::CProject& m_project;
    // The stroke and the zone of the stroke asked last (the chain asks many parameters of
    // one stroke); the project does not change while an access object is in use.
    mutable uint32_t m_strokeOf = 0;
    mutable const Project::CStroke* m_stroke = nullptr;
    mutable bool m_strokeKnown = false;
    mutable uint32_t m_zoneOf = 0;
    mutable const Project::CZone* m_zone = nullptr;
    mutable bool m_zoneKnown = false;
};

// The values the chain reads of one stroke, its zone and the instrument, copied from the
// project on the GUI thread; a chain may then be built from them on any thread. The media
// path is held as its number.
class CStrokeSnapshot : public IProjectAccess {
public:
    CStrokeSnapshot(const Project::CProject& project, const Project::CStroke& stroke);
    bool HasStroke(uint32_t strokeId) const override { return strokeId == m_strokeId; }
    double GetStrokeParam(uint32_t strokeId, int param) const override;
    int GetStrokeZoneId(uint32_t strokeId) const override { return strokeId == m_strokeId ? m_zoneId : -1; }
    double GetStrokeZoneParam(uint32_t strokeId, int param) const override;
    double GetInstrumentParam(int param) const override;
    wxString GetStrokeMediaPath(uint32_t strokeId) const override;

    uint32_t GetStrokeId() const { return m_strokeId; }
    TMediaPathId GetMediaPathId() const { return m_path; }

private:
    static double At(const std::vector<double>& values, int param);

    uint32_t m_strokeId;
    int m_zoneId = -1;
    std::vector<double> m_stroke;
    std::vector<double> m_zone;  // empty when no zone holds the stroke
    std::vector<double> m_instrument;
    TMediaPathId m_path = kNoMediaPath;
};

// A project change set answering for one stroke or zone at a time, as its id filters do.
class CSyncChanges : public IChangeSet {
public:
    explicit CSyncChanges(const Project::CSyncInfo& info);
    bool IsStrokeChanged(uint32_t strokeId, int param) const override;
    bool IsZoneChanged(int zoneId, int param) const override;
    bool IsInstrumentChanged(int param) const override;
    bool IsStrokeRemoved(uint32_t strokeId) const override;

private:
    mutable Project::CSyncInfo m_info;
    // Whether any item names a stroke or a zone (or the level says everything changed):
    // without one, no stroke or zone parameter has changed, whatever the id.
    bool m_strokeItems = true;
    bool m_zoneItems = true;
};

// Passes a project change to the stroke cache.
void OnProjectChange(CStrokeCache& cache, const Project::CProject& project,
                     const Project::CSyncInfo& changes);
std::shared_ptr<CAStroke> LookupStroke(CStrokeCache& cache, const Project::CProject& project,
                                       const Project::CStroke& stroke);

// The stroke's shared audio stroke from the process's stroke cache; without a cache, a
// stroke built for the caller alone.
std::shared_ptr<CAStroke> GetAudioStroke(const Project::CProject& project, const Project::CStroke& stroke);
// A private copy of it (CStrokeCache::GetStrokeCopy), for readers with their own settings.
std::shared_ptr<CAStroke> GetAudioStrokeCopy(const Project::CProject& project,
                                             const Project::CStroke& stroke);

// Drops the overviews of media files the change removed.
void OnThumbFileChange(const Project::CSyncInfo& changes);

// The engine's side of the project's audio-cache interface.
class CProjectAudioCaches : public Project::IAudioCaches {
public:
    // The project strokes are looked up in (not owned; may be null).
    void SetProject(const Project::CProject* project) { m_project = project; }
    void ClearAudioCaches() override;
    void ClearPitchCache() override;
    void RemoveFromPitchCache(int strokeId) override;
    void FindStroke(const Project::CStroke& stroke) override;
    void GetThumbFile(const Project::CMediaFile& mediaFile) override;

private:
    const Project::CProject* m_project = nullptr;
};

// Empties the stroke cache (when one exists), the thumb-file cache and the media-buffer cache.
void ClearAudioCaches();

}  // namespace NAudio
