/*
 * Rearranges a project's strokes and zones by root key. AutoMapZones works in stages: it collects
 * the file's strokes as plain records, plans a key for each, replays the moves on stroke counts,
 * and only then touches the project, so a plan that cannot work is refused while nothing has
 * moved. EnableZonesByInterval sorts the zones by key and switches one on for each group of keys
 * where it finds a candidate. The functions that change the project open a sync scope before
 * anything else, so all their changes fall inside it.
 */
#include "audio/ZoneMapping.h"

#include <algorithm>
#include <map>
#include <vector>

#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/SyncScope.h"
#include "project/Zone.h"
#include "src/framework/Limits.h"
#include "src/framework/NoteNames.h"

namespace NAudio {

namespace {

// Holds the stroke's id and not a pointer, so the list stays usable while strokes move between
// zones. Until PlanKeys has run, planned is 0 and means nothing.
struct SMapRecord {
    int32_t strokeId = 0;
    int32_t rootKey = 0;  // of the zone that holds the stroke
    double start = 0.0;   // source frames
    int32_t planned = 0;
};

int32_t RootKey(const Project::CZone& zone)
{
    return int32_t(zone.GetParam(Project::kZoneRootKey).GetNumber());
}

std::vector<SMapRecord> CollectRecords(const Project::CProject& project, int32_t mediaId)
{
    std::vector<SMapRecord> records;
    for (auto z = project.GetZoneBegin(); z != project.GetZoneEnd(); ++z)
        for (auto s = (**z).StrokeBegin(); s != (**z).StrokeEnd(); ++s)
            if ((**s).GetInt(Project::kStrokeFileID) == mediaId)
                records.push_back({(**s).GetId(), RootKey(**z), (**s).GetNumber(Project::kStrokeStart), 0});
    // Stable, so strokes with the same start keep the project's order and the same project gives
    // the same plan each time.
    std::stable_sort(records.begin(), records.end(),
                     [](const SMapRecord& a, const SMapRecord& b) { return a.start < b.start; });
    return records;
}

bool HoldsOtherFile(const Project::CZone& zone, int32_t mediaId)
{
    for (auto s = zone.StrokeBegin(); s != zone.StrokeEnd(); ++s)
        if ((**s).GetInt(Project::kStrokeFileID) != mediaId)
            return true;
    return false;
}

// Gives every record its key; an empty message when all fit.
wxString PlanKeys(const Project::CProject& project, int32_t mediaId, int32_t startKey, int32_t interval,
                  std::vector<SMapRecord>& records)
{
    const CLimits& limits = CLimits::GetOrDefault();
    // Kept in 64 bits so that adding the interval cannot overflow before the range test. Start 60
    // and interval 2 give 60, 62, 64; a negative interval walks down and is caught by the low
    // limit.
    int64_t key = startKey;
    for (SMapRecord& r : records) {
        // Below the lowest key fails as above the highest does: no stroke leaves the keyboard.
        if (key > limits.GetHighKey() || key < limits.GetLowKey())
            return "Mapping will not fit, decrease interval or start note.";
        const Project::CZone* zone = project.GetZoneByRootKey(int32_t(key));
        // A zone with only this file's strokes does not block, even if some of them are still to
        // move away; whether it has room is left to CheckRoom.
        if (zone && HoldsOtherFile(*zone, mediaId))
            return wxString::Format("Zone %s blocks reassign for this file.", NoteNameFromNumber(int(key)));
        r.planned = int32_t(key);
        key += interval;
    }
    return wxString();
}

wxString MoveFailure(const SMapRecord& r)
{
    return wxString::Format("Moving of sample %d from %s to %s failed", r.strokeId, NoteNameFromNumber(r.rootKey),
                            NoteNameFromNumber(r.planned));
}

// Replays the moves on the zones' stroke counts: a move into a zone that is full at that
// point would fail, so it is found before anything moves.
wxString CheckRoom(const Project::CProject& project, const std::vector<SMapRecord>& records)
{
    std::map<int32_t, int> counts;
    for (auto z = project.GetZoneBegin(); z != project.GetZoneEnd(); ++z)
        counts[RootKey(**z)] = (**z).GetStrokeCount();
    const int room = CLimits::GetOrDefault().GetMaxStrokesPerZone();
    for (const SMapRecord& r : records) {
        if (r.planned == r.rootKey)
            continue;
        // The order of the records matters: a stroke that leaves a full zone makes room only for
        // the moves after it. A key without a zone starts at 0 here, as the map creates its entry
        // on first use.
        if (counts[r.planned] >= room)
            return MoveFailure(r);
        --counts[r.rootKey];
        ++counts[r.planned];
    }
    return wxString();
}

}  // namespace

AutoMapResult AutoMapZones(Project::CProject& project, int32_t mediaId, int32_t startKey, int32_t interval)
{
    Project::CSyncScope scope(project, 0);
    std::vector<SMapRecord> records = CollectRecords(project, mediaId);
    wxString message = PlanKeys(project, mediaId, startKey, interval, records);
    if (message.empty())
        message = CheckRoom(project, records);
    if (!message.empty())
        return {false, message};
    // Runs in the same order as CheckRoom's replay, on which its result depends. Strokes already
    // on their key are skipped.
    for (const SMapRecord& r : records)
        if (r.planned != r.rootKey && !project.MoveStroke(r.strokeId, r.planned, false))
            return {false, MoveFailure(r)};
    return {true, "Success"};
}

void EnableZonesByInterval(Project::CProject& project, int32_t interval)
{
    Project::CSyncScope scope(project, 0);
    std::map<int32_t, Project::CZone*> zones;  // by root key, ascending
    for (auto z = project.GetZoneBegin(); z != project.GetZoneEnd(); ++z)
        zones[RootKey(**z)] = z->get();
    if (zones.empty())
        return;
    // Comes before the interval test, so that an interval of 0 or less still switches the zones
    // off.
    for (auto& [key, zone] : zones)
        project.SetZoneEnabledRaw(*zone, false, false);
    if (interval <= 0)
        return;
    const int64_t k = interval;
    // Puts the lowest zone near the middle of the first group. With interval 4 and zones from 60
    // to 67, base is 58 and there are three groups: 58 to 61, 62 to 65 and 66 to 69.
    const int64_t base = zones.begin()->first - k / 2;
    const int64_t groups = (zones.rbegin()->first - base) / k + 1;
    const auto zoneAt = [&zones](int64_t key) {
        auto it = zones.find(int32_t(key));
        return it == zones.end() ? nullptr : it->second;
    };
    for (int64_t g = 0; g < groups; ++g) {
        const int64_t first = base + g * k;
        Project::CZone* pick = nullptr;
        // Walks down from the top of the group, so the first zone found is the highest.
        for (int64_t key = first + k - 1; key >= first && !pick; --key)
            pick = zoneAt(key);
        if (!pick) {
            // The next group lends its lowest zone when it has two or more.
            auto lo = zones.lower_bound(int32_t(first + k));
            auto hi = zones.upper_bound(int32_t(first + 2 * k - 1));
            // Two are needed because the next group picks its own highest zone in the next round.
            // With interval 4 and zones 60, 67 and 69, the empty group 62 to 65 borrows 67 and the
            // group 66 to 69 still has 69.
            if (std::distance(lo, hi) >= 2)
                pick = lo->second;
        }
        if (pick)
            project.SetZoneEnabledRaw(*pick, true, false);
    }
}

void RecomputeZoneRanges(Project::CProject& project)
{
    Project::CSyncScope scope(project, 0);
    project.ReleaseZoneRange(-1);
}

}  // namespace NAudio
