// Stroke edits of the project: add, create, copy, move, enable and remove strokes.

#include <algorithm>
#include <cmath>
#include <climits>
#include <vector>

#include "project/AudioCaches.h"
#include "project/EditLimits.h"
#include "project/Project.h"
#include "project/StrokeEdit.h"
#include "project/StrokeLoop.h"
#include "project/SyncScope.h"
#include "project/ZoneKeys.h"
#include "project/ZoneRules.h"
#include "project/ZoneKeyRange.h"

namespace Project {

namespace {

using ZoneKeys::Root;

// The loop of a new stroke that is given none: the last quarter of start..stop, at least
// one frame.
struct SLoop {
    double start, length;
};
// For start 0 and stop 1000 the quarter is 250, giving a loop from 750 to 1000. The negated test
// sends a zero or negative span, and also NaN, to a length of 1.
SLoop DefaultLoop(double start, double stop)
{
    double u = (stop - start) * 0.25;
    if (!(u > 0))
        u = 1;
    return {stop - u, u};
}

// A new stroke's second start: a quarter of the way from the start to the loop.
double DefaultSecondStart(double start, double loopStart)
{
    // Start 0 and loop start 750 give 187.5. The minimum matters when the loop starts before the
    // start: 500 and 400 would give 475, so 400 is used.
    return std::min(start + (loopStart - start) * 0.25, loopStart);
}

// One stroke of FitStrokesToLength; true when it changed. A loop that no longer fits goes
// where an import of the file would put it.
bool FitStrokeToLength(CProject& project, CStroke& stroke, double frames)
{
    const auto num = [&stroke](int32_t id) { return stroke.GetNumber(id); };
    // The furthest marker decides. If even that one lies within frames, the stroke is left alone
    // and no edit is opened.
    const double last = std::max({num(kStrokeBegin), num(kStrokeEnd), num(kStrokeStart), num(kStrokeStartSecondary),
                                  num(kStrokeStop), LoopEndOf(stroke)});
    if (!(last > frames))
        return false;
    {
        // The marker checks run once every value is in place, when the edit ends.
        CStrokeEdit edit(project, stroke);
        // The steps below write through edit and read back through num, so each sees what the one
        // before has set. The order matters: the end is cut first, then begin, start and stop are
        // fitted to it.
        const auto real = [&edit](int32_t id, double v) { edit.SetParam(id, CParamValue::Real(v)); };
        real(kStrokeEnd, std::min(num(kStrokeEnd), frames));
        // With frames 600, a begin of 700 lies past the new end and returns to 0; a start outside
        // begin..end then falls back to begin.
        if (num(kStrokeBegin) > num(kStrokeEnd))
            real(kStrokeBegin, 0);
        if (num(kStrokeStart) > num(kStrokeEnd) || num(kStrokeStart) < num(kStrokeBegin))
            real(kStrokeStart, num(kStrokeBegin));
        if (num(kStrokeStop) > num(kStrokeEnd))
            real(kStrokeStop, num(kStrokeEnd));
        const double start = num(kStrokeStart), stop = num(kStrokeStop);
        // A loop ending exactly at the stop is kept. With stop 600, a loop at 500 of length 200
        // would end at 700, so start, length and cross-fade are all replaced together.
        if (num(kStrokeLoopStart) < start || num(kStrokeLoopStart) + num(kStrokeLoopLengthLong) > stop) {
            const SStopAndLoop loop = NewStopAndLoop(start, stop, num(kStrokeEnd));
            real(kStrokeLoopStart, loop.loopStart);
            real(kStrokeLoopLengthLong, loop.loopLength);
            real(kStrokeLoopXFadeLengthLong, loop.crossFade);
        }
        // Checked last because the loop start, its upper bound, may just have moved.
        if (num(kStrokeStartSecondary) < start || num(kStrokeStartSecondary) > num(kStrokeLoopStart))
            real(kStrokeStartSecondary, DefaultSecondStart(start, num(kStrokeLoopStart)));
    }
    // Once the markers are in order, as for a created stroke.
    project.SetStrokeParamValue(stroke, kStrokeStop, CParamValue::Real(StopForLoopOf(stroke)));
    return true;
}

}  // namespace

// Returns the new stroke's id, or -1 when no zone can be made or the zone is full. The template is
// only read; the zone receives a copy with an id of its own.
int CProject::AddStroke(int key, const CStroke& strokeTemplate, bool focusOnly)
{
    CSyncScope scope(*this, 0);
    AddSync(CSyncItem::Object(kSyncStroke, kSyncAdded, -2));
    CZone* zone = GetZoneByRootKey(key);
    bool newZone = false;
    if (!zone) {
        CZone temp(key);
        zone = AddZone(temp, EZoneJoin::kFit);
        if (!zone)
            return -1;
        zone->SetParam(kZoneIsEnabled, CParamValue::Flag(true));
        // True only for a zone made here at an ordinary key. A stroke that joins an existing zone,
        // or arrives at the recording key, is therefore switched off below.
        newZone = key != CZoneKeyRange::kRecordingKey;
    }
    CStroke copy(strokeTemplate);
    // Templates can be copies of live strokes, as in CopyStrokeToKey and MoveStroke, so a fresh id
    // is needed to tell the two apart.
    copy.SetId(NextStrokeId());
    if (!newZone)
        copy.SetParam(kStrokeIsEnabled, CParamValue::Flag(false));
    NoteStrokeStrength(copy.GetInt(kStrokeStrength));
    copy.SetModified(true);
    if (zone->GetStrokeCount() >= MaxStrokesPerZone())
        return -1;
    zone->AddStrokeCopy(copy);
    // The caller's focusOnly counts only for a new zone; otherwise true is passed.
    FocusStroke(copy.GetId(), newZone ? focusOnly : true);
    return copy.GetId();
}

std::vector<int32_t> CProject::FitStrokesToLength(int32_t mediaId, double frames)
{
    std::vector<int32_t> keys;
    for (auto zone = GetZoneBegin(); zone != GetZoneEnd(); ++zone) {
        bool changed = false;
        for (auto stroke = (*zone)->StrokeBegin(); stroke != (*zone)->StrokeEnd(); ++stroke) {
            // The call stands left of the ||, so it runs for every matching stroke. Turned round,
            // the first changed stroke would stop the others in the zone from being fitted.
            if ((*stroke)->GetInt(kStrokeFileID) == mediaId)
                changed = FitStrokeToLength(*this, **stroke, frames) || changed;
        }
        // The root goes in once per changed zone, however many of its strokes were cut.
        if (changed)
            keys.push_back(Root(**zone));
    }
    return keys;
}

int CProject::AddStrokeAndUpdate(int key, const CStroke& strokeTemplate, bool focusOnly)
{
    // This outer scope spans both the add and the zone update, which runs even when the add
    // returned -1.
    CSyncScope scope(*this, 0);
    const int id = AddStroke(key, strokeTemplate, focusOnly);
    UpdateZones();
    return id;
}

// Fills a free stroke from raw settings; values outside a row's bounds are
// rejected and keep the previous value.
void CProject::FillCreatedStroke(CStroke& stroke, const SStrokeSettings& s)
{
    {
        // The inner block ends the edit before the final stop is set, so that line works on
        // markers already checked.
        CStrokeEdit edit(stroke);
        auto num = [&](int id) { return stroke.GetNumber(id); };
        auto real = [&](int id, double v) { edit.SetParam(id, CParamValue::Real(v)); };
        edit.SetParam(kStrokeIsEnabled, CParamValue::Flag(false));
        edit.SetParam(kStrokeFileID, CParamValue::Int(s.mediaId));
        edit.SetParam(kStrokeStrokeType, CParamValue::Int(s.strokeType));
        real(kStrokeBegin, s.begin);
        real(kStrokeEnd, s.end);
        // A start or stop of -1 means not given. The fallback reads the stroke's held begin or
        // end, not the raw setting, which may have been rejected.
        const double start = s.start == -1 ? num(kStrokeBegin) : s.start;
        real(kStrokeStart, start);
        // Provisional: the second start depends on the loop start and is set again once that is
        // known.
        real(kStrokeStartSecondary, start);
        real(kStrokeStop, s.stop == -1 ? num(kStrokeEnd) : s.stop);
        edit.SetParam(kStrokeLoopEnabled, CParamValue::Flag(s.loop));
        // One missing loop value is enough to replace both, so a given loop start without a length
        // is ignored.
        if (s.loopStart == -1 || s.loopLength == -1) {
            const SLoop loop = DefaultLoop(num(kStrokeStart), num(kStrokeStop));
            real(kStrokeLoopStart, loop.start);
            real(kStrokeLoopLengthLong, loop.length);
            real(kStrokeLoopDecay, 20);
            real(kStrokeLoopXFadeLengthLong, loop.length * kNewLoopCrossFadeShare);
        } else {
            // With the loop off the given length is ignored and the loop reaches to the stop: loop
            // start 600 and stop 1000 give 400.
            const double length = s.loop ? s.loopLength : s.stop - s.loopStart;
            real(kStrokeLoopStart, s.loopStart);
            real(kStrokeLoopLengthLong, length);
            real(kStrokeLoopDecay, 20);
            real(kStrokeLoopXFadeLengthLong, length * kNewLoopCrossFadeShare);
        }
        real(kStrokeStartSecondary, DefaultSecondStart(num(kStrokeStart), num(kStrokeLoopStart)));
        // A strength factor of 0 or below has no logarithm: the strength stays 0.
        const double strength = std::log10(s.strength) * 20000;
        // A factor of 1 gives 0, 10 gives 20000 and 0.5 gives -6020 after the cast drops the
        // fraction. The bounds are tested because casting a double outside the int range is
        // undefined.
        if (std::isfinite(strength) && strength > INT_MIN && strength < INT_MAX)
            edit.SetParam(kStrokeStrength, CParamValue::Int(static_cast<int>(strength)));
    }
    // Once the markers are in order: a stop before the loop's end moves to it, as the open's
    // check would move it.
    stroke.SetParam(kStrokeStop, CParamValue::Real(StopForLoopOf(stroke)));
}

int CProject::CreateStroke(int mediaId, double strength, int key, int strokeType, double begin, double end,
                           double start, double stop, bool loop, double loopStart, double loopLength,
                           bool noSearch, ESearch direction, bool exactKey)
{
    // Every exit leaves its outcome here: 0 for success, 2 for a key out of range or no free key,
    // 3 for an exact key that is taken or a refused add, 4 for an unknown media file.
    m_lastStatus = 1;
    if ((key < LowKey() || key > HighKey()) && key != CZoneKeyRange::kRecordingKey) {
        m_lastStatus = 2;
        return -1;
    }
    if (!GetMediaFile(mediaId)) {
        m_lastStatus = 4;
        return -1;
    }
    CSyncScope scope(*this, 0);
    CStroke stroke;
    // The stroke is filled while still outside the project, so a failed key search below leaves no
    // stroke to take back.
    FillCreatedStroke(stroke, {mediaId, strength, strokeType, begin, end, start, stop, loop, loopStart, loopLength});
    if (!noSearch) {
        const int found = FindFreeRootKey(key, direction, false);
        if (found == -1) {
            m_lastStatus = 2;
            return -1;
        }
        // If key 60 is asked for and the search finds 61, exactKey makes the call fail; without it
        // the stroke goes to 61. With noSearch the key is used as given and the stroke may join an
        // existing zone.
        if (found != key && exactKey) {
            m_lastStatus = 3;
            return -1;
        }
        key = found;
    }
    const int id = AddStroke(key, stroke, false);
    if (id == -1) {
        m_lastStatus = 3;
        return -1;
    }
    m_lastStatus = 0;
    UpdateZones();
    FocusStroke(id, true);
    // Told last, once the zones are updated and the stroke has the focus. There may be no manager.
    if (m_projMan)
        m_projMan->OnStrokeAdded(id);
    return id;
}

bool CProject::CopyStrokeToKey(int strokeId, int key, bool noFocus)
{
    CStroke* stroke = GetStroke(strokeId);
    if (!stroke)
        return false;
    CSyncScope scope(*this, 0);
    // The values are copied before the add changes any zone, so the template does not depend on
    // the source stroke.
    const CStroke copy(*stroke);
    const int id = AddStrokeAndUpdate(key, copy, false);
    if (id != -1 && !noFocus)
        FocusStroke(id, true);
    return id != -1;
}

bool CProject::CopyFocusStrokeToKey(int key, bool noFocus)
{
    if (!HasFocus())
        return false;
    return CopyStrokeToKey(GetFocusStrokeId(), key, noFocus);
}

bool CProject::MoveStroke(int strokeId, int key, bool noFocus)
{
    CStroke* stroke = GetStroke(strokeId);
    CZone* zone = GetStrokeZone(strokeId);
    if (!stroke || !zone)
        return false;
    CSyncScope scope(*this, 0);
    CZone* target = GetZoneByRootKey(key);
    // A zone's only stroke moving to a key without a zone takes the whole zone along and keeps its
    // id. On every other path the stroke is removed and added again as a copy, so it ends with a
    // new id and the old one finds nothing.
    if (zone->GetStrokeCount() == 1 && !target) {
        m_keyRange->TransposeZone(*zone, key, false, false);
        if (!noFocus)
            FocusStroke(strokeId, false);
        return true;
    }
    // Tested before the removal: a full target found only afterwards would leave the stroke in
    // neither zone.
    if (target && target->GetStrokeCount() >= MaxStrokesPerZone())
        return false;
    // Both values are read now because removing the last stroke also removes the zone, after which
    // the pointer must not be used. The zone is looked up again by its root.
    const int enabledBefore = zone->GetEnabledStrokeCount();
    const int oldRoot = Root(*zone);
    const CStroke copy(*stroke);
    RemoveStroke(strokeId, ERefocus::kKeep);
    CZone* old = GetZoneByRootKey(oldRoot);
    if (old && enabledBefore > 0)
        EnforceSingleEnabledStrokeInZone(*this, old->GetId(), 1);
    const int id = AddStrokeAndUpdate(key, copy, false);
    if (id != -1 && !noFocus)
        FocusStroke(id, false);
    return id != -1;
}

bool CProject::MoveSelectedStrokes(int key, bool noFocus)
{
    if (!HasFocus())
        return false;
    CSyncScope scope(*this, 0);
    // The ids are listed up front because a move can replace a stroke's id and drop zones.
    const std::vector<int> ids = GetSelection(ESelection::kStrokes);
    bool all = true;
    // The move stands before the &&, so one failure does not keep the remaining strokes from being
    // tried.
    for (int id : ids)
        all = MoveStroke(id, key, noFocus) && all;
    return all;
}

// The zone that held the stroke is found first and the list is changed only
// after the walk, so removing an emptied zone never invalidates the walk.
bool CProject::RemoveStroke(int strokeId, ERefocus refocus)
{
    CStroke* stroke = GetStroke(strokeId);
    if (!stroke)
        return false;
    // Read before the removal, since the refocus at the end still needs it when the stroke is
    // gone.
    const int mediaId = stroke->GetInt(kStrokeFileID);
    CSyncScope scope(*this, 0);
    CZone* zone = nullptr;
    int enabledBefore = 0;
    for (auto it = GetZoneBegin(); it != GetZoneEnd(); ++it) {
        // Counted before the removal, so it still includes the stroke itself if that was enabled.
        // A zone with nothing enabled beforehand is left that way.
        enabledBefore = (**it).GetEnabledStrokeCount();
        if ((**it).RemoveStroke(strokeId)) {
            zone = &**it;
            break;
        }
    }
    if (!zone)
        return false;
    // The root is kept because the zone may be removed just below, while the refocus still needs
    // its key.
    const int root = Root(*zone);
    AddSync(CSyncItem::Object(kSyncStroke, kSyncRemoved, strokeId));
    SetModified(true);
    if (zone->GetStrokeCount() == 0)
        RemoveZoneAtKey(root, ERefocus::kKeep, EMediaPurge::kKeep, false);
    else if (enabledBefore > 0)
        EnforceSingleEnabledStrokeInZone(*this, zone->GetId(), 1);
    UpdateZones();
    RefocusAfterEdit(refocus, root, mediaId);
    if (m_projMan)
        m_projMan->OnStrokeRemoved(strokeId);
    return true;
}

void CProject::RemoveMediaFileStrokes(int mediaId, ERefocus refocus, std::vector<int>* removed)
{
    const int key = HasFocus() ? Root(*GetFocusZone()) : -1;
    // The ids are gathered first because RemoveStroke changes the very lists being walked.
    std::vector<int> ids;
    for (auto zit = GetZoneBegin(); zit != GetZoneEnd(); ++zit)
        for (auto it = (**zit).StrokeBegin(); it != (**zit).StrokeEnd(); ++it)
            if ((**it).GetInt(kStrokeFileID) == mediaId)
                ids.push_back((**it).GetId());
    if (removed)
        removed->clear();
    bool any = false;
    for (int id : ids) {
        // Each removal keeps the focus, and one refocus follows at the end, so the focus does not
        // jump from stroke to stroke.
        if (RemoveStroke(id, ERefocus::kKeep)) {
            any = true;
            if (removed)
                removed->push_back(id);
        }
    }
    if (any)
        RefocusAfterEdit(refocus, key, mediaId);
}

// Every value set here records its change item, so views and undo see it.
void CProject::SetStrokeEnabled(int strokeId, bool enabled)
{
    CStroke* stroke = GetStroke(strokeId);
    CZone* zone = GetStrokeZone(strokeId);
    if (!stroke || !zone)
        return;
    CMediaFile* media = GetMediaFile(stroke->GetInt(kStrokeFileID));
    if (!media)
        return;
    CSyncScope scope(*this, 0);
    SetStrokeParamValue(*stroke, kStrokeIsEnabled, CParamValue::Flag(enabled));
    // Enabling also switches on the zone and the media file. Disabling switches the zone off only
    // when no enabled stroke is left in it, and leaves the media file as it is.
    if (enabled) {
        SetZoneParamValue(*zone, kZoneIsEnabled, CParamValue::Flag(true));
        if (media->SetParam(kMediaIsEnabled, CParamValue::Flag(true)) == 0)
            AddSync(CSyncItem::Media(media->GetId(), kMediaIsEnabled));
    } else if (zone->GetEnabledStrokeCount() == 0) {
        SetZoneParamValue(*zone, kZoneIsEnabled, CParamValue::Flag(false));
    }
    UpdateZones();
}

void CProject::RefocusAfterEdit(ERefocus refocus, int key, int mediaId)
{
    // Looks for a stroke of the same media file in a zone with this root. If there is none, the
    // request becomes a note refocus and is handled below; kKeep matches no branch and leaves the
    // focus alone.
    if (refocus == ERefocus::kStrokeOfMedia) {
        for (auto zit = GetZoneBegin(); zit != GetZoneEnd(); ++zit) {
            if (Root(**zit) != key)
                continue;
            for (auto it = (**zit).StrokeBegin(); it != (**zit).StrokeEnd(); ++it) {
                if ((**it).GetInt(kStrokeFileID) == mediaId) {
                    FocusStroke((**it).GetId(), true);
                    return;
                }
            }
        }
        refocus = ERefocus::kNote;
    }
    if (refocus == ERefocus::kNote)
        FocusNote(key, false);
    else if (refocus == ERefocus::kMediaFile)
        FocusMediaFile(mediaId);
}

}  // namespace Project
