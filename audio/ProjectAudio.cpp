/*
 * Connects the rendering chain to the project's own classes. CProjectAccess reads live values,
 * CStrokeSnapshot answers the same questions from values copied once, and CSyncChanges translates
 * a change record into per-parameter answers. The free functions wrap a project in such an adapter
 * and pass it to the stroke cache, or build a stroke directly when no cache is installed. The
 * CProjectAudioCaches methods forward the project layer's requests to the audio caches.
 */
#include "audio/ProjectAudio.h"

#include <algorithm>

#include "audio/MediaBufferCache.h"
#include "audio/PitchCache.h"
#include "audio/ThumbFileCache.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/ParamTables.h"
#include "project/Stroke.h"
#include "project/Zone.h"

namespace NAudio {

bool CProjectAccess::HasStroke(uint32_t strokeId) const
{
    return m_project.GetStroke(int32_t(strokeId)) != nullptr;
}

// Remembers the last lookup, as the chain asks for many parameters of one stroke in a row. The
// separate known flag lets a missing stroke be remembered as null too. The pointer is not
// refreshed for the same id, so an access object must not be kept across project edits; the
// functions here make a new one per call.
const Project::CStroke* CProjectAccess::Stroke(uint32_t strokeId) const
{
    if (!m_strokeKnown || m_strokeOf != strokeId) {
        m_stroke = m_project.GetStroke(int32_t(strokeId));
        m_strokeOf = strokeId;
        m_strokeKnown = true;
    }
    return m_stroke;
}

double CProjectAccess::GetStrokeParam(uint32_t strokeId, int param) const
{
    const Project::CStroke* s = Stroke(strokeId);
    return s ? s->GetParam(param).GetNumber() : 0.0;
}

const Project::CZone* CProjectAccess::Zone(uint32_t strokeId) const
{
    if (!m_zoneKnown || m_zoneOf != strokeId) {
        m_zone = m_project.GetStrokeZone(int32_t(strokeId));
        m_zoneOf = strokeId;
        m_zoneKnown = true;
    }
    return m_zone;
}

int CProjectAccess::GetStrokeZoneId(uint32_t strokeId) const
{
    const Project::CZone* z = Zone(strokeId);
    // Without a zone the id is -1, which CSyncChanges::IsZoneChanged handles as a case of its own.
    return z ? z->GetId() : -1;
}

double CProjectAccess::GetStrokeZoneParam(uint32_t strokeId, int param) const
{
    const Project::CZone* z = Zone(strokeId);
    return z ? z->GetParam(param).GetNumber() : 0.0;
}

double CProjectAccess::GetInstrumentParam(int param) const
{
    return m_project.GetInstrumentParam(param);
}

wxString CProjectAccess::GetStrokeMediaPath(uint32_t strokeId) const
{
    const Project::CMediaFile* m = m_project.GetStrokeMediaFile(int32_t(strokeId));
    return m ? m->GetFullName() : wxString();
}

namespace {

// Ids 0 .. the table's highest id: a value for every id a parameter set answers.
template <typename TGet>
std::vector<double> TableValues(const Project::SParamTable& table, TGet get)
{
    // Starting at -1 makes an empty table give an empty vector. Ids 0, 2 and 5 give six values,
    // with get also asked for the gaps 1, 3 and 4, so that an id can serve directly as an index.
    int32_t highest = -1;
    for (uint32_t r = 0; r < table.m_count; ++r)
        highest = std::max(highest, table.m_rows[r].m_id);
    std::vector<double> values(size_t(highest + 1));
    for (int32_t id = 0; id <= highest; ++id)
        values[size_t(id)] = get(id);
    return values;
}

}  // namespace

CStrokeSnapshot::CStrokeSnapshot(const Project::CProject& project, const Project::CStroke& stroke)
    : m_strokeId(uint32_t(stroke.GetId()))
{
    m_stroke = TableValues(Project::GetStrokeTable(), [&](int32_t id) { return stroke.GetParam(id).GetNumber(); });
    // A stroke without a zone leaves m_zone empty, and At then answers 0.0 for each zone
    // parameter, as CProjectAccess does.
    if (const Project::CZone* zone = project.GetStrokeZone(stroke.GetId())) {
        m_zoneId = zone->GetId();
        m_zone = TableValues(Project::GetZoneTable(), [&](int32_t id) { return zone->GetParam(id).GetNumber(); });
    }
    m_instrument =
        TableValues(Project::GetInstrumentTable(), [&](int32_t id) { return project.GetInstrumentParam(id); });
    const Project::CMediaFile* media = project.GetStrokeMediaFile(stroke.GetId());
    m_path = media ? InternMediaPath(media->GetFullName()) : kNoMediaPath;
}

double CStrokeSnapshot::At(const std::vector<double>& values, int param)
{
    // The sign is tested before the cast, which would turn a negative id into a huge index. With
    // six values, id 5 is the last one read and id 6 gives 0.0.
    return param >= 0 && size_t(param) < values.size() ? values[size_t(param)] : 0.0;
}

double CStrokeSnapshot::GetStrokeParam(uint32_t strokeId, int param) const
{
    // The snapshot holds a single stroke; another id reads as 0.0, just as a missing stroke does
    // in the live access.
    return strokeId == m_strokeId ? At(m_stroke, param) : 0.0;
}

double CStrokeSnapshot::GetStrokeZoneParam(uint32_t strokeId, int param) const
{
    return strokeId == m_strokeId ? At(m_zone, param) : 0.0;
}

double CStrokeSnapshot::GetInstrumentParam(int param) const
{
    return At(m_instrument, param);
}

wxString CStrokeSnapshot::GetStrokeMediaPath(uint32_t strokeId) const
{
    return strokeId == m_strokeId ? GetMediaPathText(m_path) : wxString();
}

CSyncChanges::CSyncChanges(const Project::CSyncInfo& info) : m_info(info)
{
    // At this level the items do not narrow the change, so the two flags that allow a quick no are
    // left as they are.
    if (info.GetLevel() >= Project::ESync::kAll)
        return;
    m_strokeItems = m_zoneItems = false;
    for (const Project::CSyncItem& item : info.GetItems()) {
        m_strokeItems = m_strokeItems || item.m_kind == Project::kSyncStroke;
        m_zoneItems = m_zoneItems || item.m_kind == Project::kSyncZone;
    }
}

bool CSyncChanges::IsStrokeChanged(uint32_t strokeId, int param) const
{
    // The filter becomes the stroke's id, so only an item of the stroke's kind can match
    // (a negative id is a filter value of its own: asked in full).
    if (!m_strokeItems && int32_t(strokeId) >= 0)
        return false;
    // The filter stays in m_info after the call, so each query that depends on an id sets its own
    // before asking. This also means that even const queries alter the object, and one instance
    // must not be shared between threads.
    m_info.SetId(Project::kSyncStroke, int32_t(strokeId));
    return m_info.IsStrokeChanged(param);
}

bool CSyncChanges::IsZoneChanged(int zoneId, int param) const
{
    if (!m_zoneItems)
        return false;
    // A stroke outside any zone has no id to filter by, so the filter is set to none instead of to
    // -1.
    if (zoneId < 0)
        m_info.SetNone(Project::kSyncZone);
    else
        m_info.SetId(Project::kSyncZone, zoneId);
    return m_info.IsZoneChanged(param);
}

bool CSyncChanges::IsInstrumentChanged(int param) const
{
    return m_info.IsInstrumentChanged(param);
}

bool CSyncChanges::IsStrokeRemoved(uint32_t strokeId) const
{
    m_info.SetId(Project::kSyncStroke, int32_t(strokeId));
    return m_info.HasRemoved(Project::kSyncStroke);
}

void OnProjectChange(CStrokeCache& cache, const Project::CProject& project,
                     const Project::CSyncInfo& changes)
{
    CProjectAccess access(project);
    CSyncChanges sync(changes);
    cache.OnProjectChange(access, sync);
}

std::shared_ptr<CAStroke> LookupStroke(CStrokeCache& cache, const Project::CProject& project,
                                       const Project::CStroke& stroke)
{
    CProjectAccess access(project);
    return cache.Lookup(access, uint32_t(stroke.GetId()));
}

std::shared_ptr<CAStroke> GetAudioStroke(const Project::CProject& project, const Project::CStroke& stroke)
{
    if (CStrokeCache* cache = GetStrokeCache())
        return LookupStroke(*cache, project, stroke);
    // Without a cache each call builds a new stroke, so two calls for the same stroke share
    // nothing. The temporary access lives only until the constructor returns.
    return std::make_shared<CAStroke>(CProjectAccess(project), uint32_t(stroke.GetId()));
}

std::shared_ptr<CAStroke> GetAudioStrokeCopy(const Project::CProject& project,
                                             const Project::CStroke& stroke)
{
    CProjectAccess access(project);
    if (CStrokeCache* cache = GetStrokeCache())
        return cache->GetStrokeCopy(access, uint32_t(stroke.GetId()));
    // A newly built stroke has no other holder, so it already serves as the private copy.
    return std::make_shared<CAStroke>(access, uint32_t(stroke.GetId()));
}

void CProjectAudioCaches::ClearAudioCaches()
{
    // The qualifier is needed: inside the class the plain name finds this method, which would call
    // itself without end. The same holds for the two pitch cache methods below.
    NAudio::ClearAudioCaches();
}

void CProjectAudioCaches::ClearPitchCache()
{
    NAudio::ClearPitchCache();
}

void CProjectAudioCaches::RemoveFromPitchCache(int strokeId)
{
    NAudio::RemoveFromPitchCache(strokeId);
}

void CProjectAudioCaches::GetThumbFile(const Project::CMediaFile& mediaFile)
{
    // The result is not used; the call is made for its effect on the cache.
    GetThumbFileCache().GetThumbFile(uint32_t(mediaFile.GetId()), mediaFile.GetFullName());
}

void OnThumbFileChange(const Project::CSyncInfo& changes)
{
    // SetId changes the filter inside the object, so the caller's const record is copied. The
    // lambda refers to this local copy and must not be kept beyond the call.
    Project::CSyncInfo copy(changes);
    GetThumbFileCache().OnProjectChange([&copy](uint32_t mediaId) {
        copy.SetId(Project::kSyncMediaFile, int32_t(mediaId));
        return copy.HasRemoved(Project::kSyncMediaFile);
    });
}

void CProjectAudioCaches::FindStroke(const Project::CStroke& stroke)
{
    // Called only to bring the stroke into the cache. Without a cache the stroke would be built
    // and thrown away at once, so nothing is done.
    if (m_project && GetStrokeCache())
        LookupStroke(*GetStrokeCache(), *m_project, stroke);
}

// Strokes already handed out live on with their holders, since the cache gives shared pointers.
// Pitch estimates are not touched here; ClearPitchCache drops those.
void ClearAudioCaches()
{
    if (CStrokeCache* cache = GetStrokeCache())
        cache->Clear();
    GetThumbFileCache().Clear();
    ClearMediaBuffers();
}

}  // namespace NAudio
