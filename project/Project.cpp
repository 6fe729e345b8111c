/*
 * Creates, copies and tears down a project and answers questions about its zones, strokes and
 * media files. Lookups by id share one index that inserts mark stale and the next lookup rebuilds;
 * lookups by key, note or path scan the lists, where the first match wins. Inserts only append, so
 * UpdateZones has to run afterwards to restore zone order and bring strengths, key ranges and the
 * enabled-stroke rule up to date. A stroke value edit finds its object, opens a sync scope, sets
 * the value and records an item only on a change.
 */
#include "project/Project.h"

#include <algorithm>

#include "project/EditLimits.h"
#include "project/FilePaths.h"
#include "project/ParamTables.h"
#include "project/ZoneRules.h"
#include "project/SyncScope.h"
#include "project/System.h"
#include "src/framework/AppIdentity.h"

namespace Project {

CProject::CProject(const wxString& name)
    : m_name(name), m_createdByProdName(GetApplicationName()), m_createdByProdVer(FormatVersionString()),
      m_instrument(std::make_unique<CInstrument>())
{
    Bind(EVT_PROJECT_SYNC, &CProject::OnSyncEvent, this);
    CSystem::Create();
}

// The bases are default-constructed on purpose: event bindings and the project's own modify state
// stay with the source, which is why the handler is bound again here.
CProject::CProject(const CProject& other) : wxEvtHandler(), ISyncHandler(), CModifiable()
{
    Bind(EVT_PROJECT_SYNC, &CProject::OnSyncEvent, this);
    // m_instrument is still null at this point, so this must come before anything that reads the
    // instrument.
    CopyMembers(other);
    // Not on the VisitMembers list, so it needs a line of its own.
    m_fullZoneUpdate = other.m_fullZoneUpdate;  // a snapshot updates as its source does
}

CProject::~CProject()
{
    // Runs in the body, while the zones, media files and focus still exist; members are destroyed
    // only after it.
    CancelSyncScopes();
}

// Takes the latest of the project's own date, its zones' and the instrument's: 100, 140 and 120
// give 140.
int64_t CProject::GetModifyDate() const
{
    int64_t date = CModifiable::GetModifyDate();
    for (const auto& zone : m_zones) {
        date = std::max(date, zone->GetModifyDate());
    }
    return std::max(date, m_instrument->GetModifyDate());
}

// Unlike the date, this also asks the media files, so a changed media file can mark the project
// modified without moving GetModifyDate.
bool CProject::IsModified() const
{
    if (CModifiable::IsModified()) {
        return true;
    }
    for (const auto& media : m_audioFiles) {
        if (media->IsModified()) {
            return true;
        }
    }
    for (const auto& zone : m_zones) {
        if (zone->IsModified()) {
            return true;
        }
    }
    return m_instrument->IsModified();
}

void CProject::SetModified(bool modified)
{
    // Lives until the function returns, so it spans every SetModified call below.
    const CStampOnce once;
    CModifiable::SetModified(modified);
    for (const auto& zone : m_zones) {
        zone->SetModified(modified);
    }
    m_instrument->SetModified(modified);
    for (const auto& media : m_audioFiles) {
        media->SetModified(modified);
    }
}

// Takes ownership. The returned pointer survives later growth of the list, since only the
// unique_ptrs move, not the zones.
CZone* CProject::InsertZone(std::unique_ptr<CZone> zone)
{
    m_zones.push_back(std::move(zone));
    m_index.Invalidate();
    m_zoneListStamp = CParamSet::TakeChangeStamp();
    return m_zones.back().get();
}

CMediaFile* CProject::InsertMediaFile(std::unique_ptr<CMediaFile> media)
{
    m_audioFiles.push_back(std::move(media));
    m_index.Invalidate();
    return m_audioFiles.back().get();
}

// The range only widens. It starts at maximum 0 and minimum 2147483647, so a first strength of 90
// sets both to 90, and a following 40 gives 40 to 90.
void CProject::NoteStrokeStrength(int32_t strength)
{
    m_maxStrength = std::max(m_maxStrength, strength);
    m_minStrength = std::min(m_minStrength, strength);
}

void CProject::UpdateZones()
{
    const auto byRootKey = [](const auto& a, const auto& b) { return CZone::CompareRootKey(a.get(), b.get()); };
    // An empty list counts as sorted, so begin() + 1 is never formed on it. With descending root
    // keys 72, 60, 48, 64, the 64 is rotated in before 60, giving 72, 64, 60, 48; upper_bound puts
    // equal keys after those already there.
    if (!std::is_sorted(m_zones.begin(), m_zones.end(), byRootKey)) {
        // Usually one moved zone is out of place: a stable insertion puts each one where a
        // stable sort would, without the sort's buffer.
        for (auto it = m_zones.begin() + 1; it < m_zones.end(); ++it)
            if (byRootKey(*it, *(it - 1)))
                std::rotate(std::upper_bound(m_zones.begin(), it, *it, byRootKey), it, it + 1);
        // Taken only when the order really changed, so a settled list keeps its stamp.
        m_zoneListStamp = CParamSet::TakeChangeStamp();
        // A new order can change which of two objects sharing an id comes first.
        m_index.OnReorder();
    }
    for (const auto& zone : m_zones) {
        zone->Rebuild(m_fullZoneUpdate);
    }
    m_keyRange->Update();
    EnforceSingleEnabledStroke(*this, 0);
    if (ValidateProjectZones(*this).HasIssue())
        ValidateProjectZones(*this);
}

// Const callers can trigger the rebuild because m_index is mutable.
const CIdIndex& CProject::Index() const
{
    if (!m_index.IsValid())
        m_index.Rebuild(m_zones, m_audioFiles);
    return m_index;
}

// Asks m_index directly rather than through Index(), which would rebuild a stale index before the
// check.
bool CProject::IsIdIndexConsistent() const { return m_index.Matches(m_zones, m_audioFiles); }

CZone* CProject::GetZone(int32_t zoneId) const { return Index().FindZone(zoneId); }

CZone* CProject::GetZoneByRootKey(int32_t key) const
{
    for (const auto& zone : m_zones) {
        if (zone->GetParam(kZoneRootKey).GetNumber() == key) {
            return zone.get();
        }
    }
    return nullptr;
}

// Both bounds are inclusive: a zone from 48 to 59 answers for 59 but not for 60. Disabled zones
// are passed over, and where ranges overlap the first zone in the list wins.
CZone* CProject::GetZoneAtNote(int32_t note) const
{
    for (const auto& zone : m_zones) {
        if (zone->GetParam(kZoneIsEnabled).AsBool() && zone->GetInt(kZoneBtmNote) <= note &&
            note <= zone->GetInt(kZoneTopNote)) {
            return zone.get();
        }
    }
    return nullptr;
}

CZone* CProject::GetStrokeZone(int32_t strokeId) const { return Index().FindStrokeZone(strokeId); }

CStroke* CProject::GetStroke(int32_t strokeId) const { return Index().FindStroke(strokeId); }

CStroke* CProject::GetFirstStrokeAtKey(int32_t key) const
{
    CZone* zone = GetZoneByRootKey(key);
    // The count is tested first because StrokeBegin of an empty zone must not be dereferenced.
    if (!zone || zone->GetStrokeCount() == 0) {
        return nullptr;
    }
    return zone->StrokeBegin()->get();
}

CMediaFile* CProject::GetMediaFile(int32_t mediaId) const { return Index().FindMediaFile(mediaId); }

CMediaFile* CProject::FindMediaFile(const wxString& fullName) const
{
    for (const auto& media : m_audioFiles) {
        if (media->GetFullName() == fullName) {
            return media.get();
        }
    }
    return nullptr;
}

CMediaFile* CProject::GetStrokeMediaFile(int32_t strokeId) const
{
    CStroke* stroke = GetStroke(strokeId);
    return stroke ? GetMediaFile(stroke->GetInt(kStrokeFileID)) : nullptr;
}

// Strokes come in zone order, then in stroke order within the zone. Only the stored id is
// compared, so the media file itself need not exist.
void CProject::GetMediaFileStrokes(int32_t mediaId, std::vector<int32_t>& strokeIds) const
{
    strokeIds.clear();
    for (const auto& zone : m_zones) {
        for (const auto& stroke : zone->GetStrokes()) {
            if (stroke->GetInt(kStrokeFileID) == mediaId) {
                strokeIds.push_back(stroke->GetId());
            }
        }
    }
}

// Folders are listed in order of first appearance. As the list is cleared first, the result equals
// its size: three files in two folders give 2.
int CProject::GetMediaFolders(std::vector<wxString>& folders) const
{
    folders.clear();
    int added = 0;
    for (const auto& media : m_audioFiles) {
        wxString folder = FolderOf(media->GetFullName());
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(folder);
            ++added;
        }
    }
    return added;
}

int32_t CProject::GetStrokeCount() const
{
    int32_t n = 0;
    for (const auto& zone : m_zones) {
        n += zone->GetStrokeCount();
    }
    return n;
}

int32_t CProject::GetEnabledZoneCount() const
{
    return static_cast<int32_t>(std::count_if(m_zones.begin(), m_zones.end(), [](const auto& zone) {
        return zone->GetParam(kZoneIsEnabled).AsBool();
    }));
}

// A disabled zone adds nothing, however many of its strokes are enabled.
int32_t CProject::GetEnabledStrokeCount() const
{
    int32_t n = 0;
    for (const auto& zone : m_zones) {
        if (zone->GetParam(kZoneIsEnabled).AsBool()) {
            n += zone->GetEnabledStrokeCount();
        }
    }
    return n;
}

bool CProject::IsStrokePlayable(int32_t strokeId) const
{
    CStroke* stroke = GetStroke(strokeId);
    CZone* zone = GetStrokeZone(strokeId);
    CMediaFile* media = GetStrokeMediaFile(strokeId);
    // The three pointers are tested before any parameter is read; a missing stroke, zone or media
    // file simply means not playable.
    return stroke && zone && media && stroke->GetParam(kStrokeIsEnabled).AsBool() &&
           zone->GetParam(kZoneIsEnabled).AsBool() && media->GetParam(kMediaIsEnabled).AsBool();
}

bool CProject::IsZonePlayable(const CZone& zone) const
{
    // Looked up by id, so a zone from a clone, which keeps its ids, is judged by this project's
    // own zone.
    CZone* found = GetZone(zone.GetId());
    if (!found || found->GetInt(kZoneRootKey) == kRecordingRootKey || !found->GetParam(kZoneIsEnabled).AsBool()) {
        return false;
    }
    for (const auto& stroke : found->GetStrokes()) {
        if (IsStrokePlayable(stroke->GetId())) {
            return true;
        }
    }
    return false;
}

// A key without a zone counts as free. Going up with oneStroke and strokes at 60 and 61, a start
// at 60 gives 62. The keyboard bounds are tested only after a step, so a free starting key is
// returned as given.
int32_t CProject::FindFreeRootKey(int32_t key, ESearch direction, bool oneStroke) const
{
    if (direction != ESearch::kUp && direction != ESearch::kDown) {
        return -1;
    }
    const int32_t limit = oneStroke ? 1 : MaxStrokesPerZone();
    auto full = [&](int32_t k) {
        CZone* zone = GetZoneByRootKey(k);
        return zone && zone->GetStrokeCount() >= limit;
    };
    while (full(key)) {
        key += direction == ESearch::kUp ? 1 : -1;
        if (!InKeyboard(key)) {
            return -1;
        }
    }
    return key;
}

// This getter and those down to GetEmphasisMode read the instrument on each call and cache
// nothing, so an edit shows at once.
int32_t CProject::GetCategory() const
{
    return m_instrument->GetParam(kInstCategoryCategory).AsInt();
}

int32_t CProject::GetSubCategory() const
{
    return m_instrument->GetParam(kInstCategorySubCategory).AsInt();
}

int32_t CProject::GetCategoryTimbre() const
{
    return m_instrument->GetParam(kInstCategoryTimbre).AsInt();
}

int32_t CProject::GetCategoryEnvelope() const
{
    return m_instrument->GetParam(kInstCategoryEnvelope).AsInt();
}

int32_t CProject::GetCategoryMotion() const
{
    return m_instrument->GetParam(kInstCategoryMotion).AsInt();
}

wxString CProject::GetCategoryOrigin() const
{
    return m_instrument->GetParam(kInstCategoryOrigin).GetText();
}

wxString CProject::GetCategoryProduction() const
{
    return m_instrument->GetParam(kInstCategoryProduction).GetText();
}

int32_t CProject::GetDetune() const
{
    return m_instrument->GetParam(kInstDetune).AsInt();
}

double CProject::GetGain() const
{
    return m_instrument->GetParam(kInstGain).GetNumber();
}

double CProject::GetLoopDecayHi() const
{
    return m_instrument->GetParam(kInstLoopDecayHi).GetNumber();
}

double CProject::GetLoopDecayLo() const
{
    return m_instrument->GetParam(kInstLoopDecayLo).GetNumber();
}

bool CProject::IsLoopDecayEnabled() const
{
    return m_instrument->GetParam(kInstLoopDecayEnabled).AsBool();
}

int32_t CProject::GetEmphasisMode() const
{
    return m_instrument->GetParam(kInstEmphasisMode).AsInt();
}

int CProject::SetStrokeParamValue(int32_t strokeId, int32_t paramId, const CParamValue& value)
{
    CStroke* stroke = GetStroke(strokeId);
    // Leaves before the scope opens, so an unknown id starts no change bracket.
    if (!stroke) {
        return kSetRejected;
    }
    // Opened before the value is set and closed on return, so the change and its item fall in the
    // same bracket.
    CSyncScope scope(*this);
    int rc = stroke->SetParam(paramId, value);
    // Any other result code goes back to the caller without an item, so views are not told of a
    // value that stayed the same.
    if (rc == kSetChanged) {
        AddSync(CSyncItem::Stroke(strokeId, paramId));
    }
    return rc;
}

}  // namespace Project
