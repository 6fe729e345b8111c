// Parameter setters of the project: every value the editor changes passes here,
// inside a change scope, and becomes a change item.

#include <algorithm>
#include <cmath>
#include <vector>

#include "project/EditLimits.h"
#include "project/LoopStart.h"
#include "project/Project.h"
#include "project/SyncScope.h"
#include "project/System.h"
#include "project/ZoneKeyRange.h"

namespace Project {

namespace {

// The value every object found for ids holds, into value; false when two differ. Ids that
// find nothing are skipped, and value stays as it was when none is found.
template <typename Find>
bool GetCommonParam(const std::vector<int>& ids, int param, CParamValue& value, Find find)
{
    // Until an object is found there is nothing to compare with, so the first one only supplies
    // value. Values 3, 3, 5 give false at the third, with value already overwritten by 3: after
    // false, a caller must not read it as common.
    bool first = true;
    for (int id : ids) {
        const auto* object = find(id);
        if (!object)
            continue;
        if (!first && !value.SameValue(object->GetParam(param)))
            return false;
        value = object->GetParam(param);
        first = false;
    }
    return true;
}

// Holds a stroke so its marker check runs once, at the end of a multi-marker edit.
class CStrokeHold {
public:
    // Retain and Release are paired by the object's lifetime, so the check also runs on an early
    // return. The stroke must outlive the hold. Copying is deleted because a copy would release a
    // second time without having retained.
    explicit CStrokeHold(CStroke& stroke) : m_stroke(stroke) { m_stroke.Retain(); }
    ~CStrokeHold() { m_stroke.Release(); }
    CStrokeHold(const CStrokeHold&) = delete;
    CStrokeHold& operator=(const CStrokeHold&) = delete;

private:
    CStroke& m_stroke;
};

double Num(const CStroke& stroke, int id) { return stroke.GetNumber(id); }

// Text is ruled out first, so only a numeric value is ever tested and text never counts as NaN.
bool IsNaN(const CParamValue& v) { return !v.IsText() && std::isnan(v.GetNumber()); }

}  // namespace

// A result of 0 records the change item; any other result goes back to the caller with nothing
// recorded.
int CProject::SetStrokeParamValue(CStroke& stroke, int param, const CParamValue& value)
{
    CSyncScope scope(*this, 0);
    const int result = stroke.SetParam(param, value);
    if (result == 0)
        AddSync(CSyncItem::Stroke(stroke.GetId(), param));
    return result;
}

// Keeps neighbouring markers in order when one of them moves. Every marker that has to give way is
// set through SetStrokeParamValue, so it gets its own change item beside the one asked for.
void CProject::SetStrokeParamWithRules(CStroke& stroke, int param, const CParamValue& value)
{
    const double v0 = value.GetNumber();
    auto set = [&](int id, double v) { SetStrokeParamValue(stroke, id, CParamValue(value.GetType(), v)); };
    if (param == kStrokeStart) {
        CStrokeHold hold(stroke);
        // With begin 0, end 1000, second start 200 and loop start 400, a start of 500 pushes both
        // to 500, while a start of 300 pushes only the second start. A request of 1200 is first
        // cut to 1000.
        const double v = Clamp(v0, Num(stroke, kStrokeBegin), Num(stroke, kStrokeEnd));
        set(kStrokeStart, v);
        if (v > Num(stroke, kStrokeStartSecondary))
            set(kStrokeStartSecondary, v);
        if (v > Num(stroke, kStrokeLoopStart))
            set(kStrokeLoopStart, v);
    } else if (param == kStrokeStartSecondary) {
        CStrokeHold hold(stroke);
        const double v = Clamp(v0, Num(stroke, kStrokeStart), Num(stroke, kStrokeStop));
        // The loop start follows the second start only while the loop is off. With the loop on it
        // stays where it is, whatever the new second start.
        if (Num(stroke, kStrokeLoopEnabled) == 0 && v > Num(stroke, kStrokeLoopStart))
            set(kStrokeLoopStart, v);
        set(kStrokeStartSecondary, v);
    } else if (param == kStrokeLoopStart) {
        CStrokeHold hold(stroke);
        const double v = ClampLoopStart(v0, Num(stroke, kStrokeStart), Num(stroke, kStrokeEnd));
        // The loop start pushes both ways. Moved to 300, it pulls a second start of 350 down to
        // 300; moved to 900, it raises a stop of 800 to 900.
        if (Num(stroke, kStrokeStartSecondary) > v)
            set(kStrokeStartSecondary, v);
        if (v > Num(stroke, kStrokeStop))
            set(kStrokeStop, v);
        set(kStrokeLoopStart, v);
    } else if (param == kStrokeLoopLengthLong) {
        SetStrokeParamValue(stroke, param, value);
        // The cross-fade may not be longer than the loop: shortening the loop to 1000 cuts a
        // cross-fade of 1500 to 1000, and one of 400 stays.
        if (Num(stroke, kStrokeLoopXFadeLengthLong) > v0)
            set(kStrokeLoopXFadeLengthLong, v0);
    } else {
        SetStrokeParamValue(stroke, param, value);
    }
}

void CProject::SetStrokeParam(CStroke& stroke, int param, const CParamValue& value, EStrokeSet mode)
{
    if (mode == EStrokeSet::kWithRules)
        SetStrokeParamWithRules(stroke, param, value);
    else
        SetStrokeParamValue(stroke, param, value);
}

void CProject::ResetStrokeParam(CStroke& stroke, int param)
{
    // The default goes in without the marker rules, so no neighbour moves.
    // ResetSelectedStrokesParam takes a mode and can apply them.
    SetStrokeParamValue(stroke, param, stroke.GetDesc(param).m_default);
}

void CProject::SetSelectedStrokesParam(int param, const CParamValue& value, EStrokeSet mode)
{
    // The loop walks its own list of ids and looks each stroke up again, so an id that finds
    // nothing is skipped and the rest are still set.
    const std::vector<int> ids = GetSelection(ESelection::kStrokes);
    for (int id : ids)
        if (CStroke* stroke = GetStroke(id))
            SetStrokeParam(*stroke, param, value, mode);
}

void CProject::ResetSelectedStrokesParam(int param, EStrokeSet mode)
{
    const std::vector<int> ids = GetSelection(ESelection::kStrokes);
    for (int id : ids)
        if (CStroke* stroke = GetStroke(id))
            SetStrokeParam(*stroke, param, stroke->GetDesc(param).m_default, mode);
}

bool CProject::GetSelectedStrokesParam(int param, CParamValue& value) const
{
    // With an empty selection this returns true and leaves value untouched, so true alone does not
    // show that a value was read.
    return GetCommonParam(GetSelection(ESelection::kStrokes), param, value, [this](int id) { return GetStroke(id); });
}

const CParamDesc& CProject::GetStrokeParamDesc(const CStroke& stroke, int param) const
{
    return stroke.GetDesc(param);
}

void CProject::SetZoneParam(CZone& zone, int param, const CParamValue& value)
{
    // Key range parameters go to m_keyRange instead of the plain setter, and a text value for one
    // of them is dropped. SetZoneParamValue makes no such distinction, so callers that may pass a
    // key range parameter belong here.
    if (CZoneKeyRange::IsKeyRangeParam(param)) {
        if (!value.IsText())
            m_keyRange->SetZoneKeyParam(zone, param, value.GetNumber());
        return;
    }
    SetZoneParamValue(zone, param, value);
}

void CProject::SetZoneParamAt(ZoneList::const_iterator zone, int param, const CParamValue& value)
{
    SetZoneParam(**zone, param, value);
}

int CProject::SetZoneParamValue(CZone& zone, int param, const CParamValue& value)
{
    CSyncScope scope(*this, 0);
    const int result = zone.SetParam(param, value);
    if (result == 0)
        AddSync(CSyncItem::Zone(zone.GetId(), param));
    return result;
}

void CProject::SetSelectedZonesParam(int param, const CParamValue& value)
{
    const std::vector<int> ids = GetSelection(ESelection::kZones);
    for (int id : ids)
        if (CZone* zone = GetZone(id))
            SetZoneParam(*zone, param, value);
}

bool CProject::GetSelectedZonesParam(int param, CParamValue& value) const
{
    return GetCommonParam(GetSelection(ESelection::kZones), param, value, [this](int id) { return GetZone(id); });
}

void CProject::SetMediaFileParam(int mediaId, int param, const CParamValue& value)
{
    CMediaFile* media = GetMediaFile(mediaId);
    // An unknown media id or a NaN ends the call before the scope opens, so no change item is
    // recorded.
    if (!media || IsNaN(value))
        return;
    CSyncScope scope(*this, 0);
    AddSync(CSyncItem::Media(mediaId, param));
    media->SetParam(param, value);
}

void CProject::SetMediaFileEnabled(int mediaId, bool enabled)
{
    SetMediaFileParam(mediaId, kMediaIsEnabled, CParamValue::Flag(enabled));
}

void CProject::SetFocusMediaFileParam(int param, const CParamValue& value)
{
    if (HasFocus())
        SetMediaFileParam(GetFocusMediaId(), param, value);
}

void CProject::SetNoteParam(int key, int param, const CParamValue& value)
{
    if (CNote* note = GetNote(key))
        SetNoteParamOn(*note, param, value);
}

void CProject::SetNoteParamOn(CNote& note, int param, const CParamValue& value)
{
    if (IsNaN(value))
        return;
    CSyncScope scope(*this, 0);
    // The item is added before the value is set, the reverse of the stroke and zone setters, which
    // wait for the result.
    AddSync(CSyncItem::Note(note.GetKey(), param));
    note.SetParam(param, value);
}

void CProject::SetNoteParamAt(CInstrument::NoteList::const_iterator note, int param, const CParamValue& value)
{
    SetNoteParamOn(**note, param, value);
}

void CProject::SetFocusNoteParam(int param, const CParamValue& value)
{
    if (HasFocus())
        SetNoteParam(GetFocusNoteKey(), param, value);
}

void CProject::ResetNoteParam(CInstrument::NoteList::const_iterator noteIt, int param)
{
    CNote& note = **noteIt;
    CSyncScope scope(*this, 0);
    AddSync(CSyncItem::Note(note.GetKey(), param));
    note.ResetParam(param);
}

bool CProject::SetInstrumentParam(int param, const CParamValue& value)
{
    CSyncScope scope(*this, 0);
    // SetParam answers here with true for a change, not with 0 as for strokes and zones, so the
    // test must not be copied between them.
    const bool changed = GetInstrument().SetParam(param, value);
    if (changed)
        AddSync(CSyncItem::Instrument(param));
    return changed;
}

bool CProject::SetInstrumentParamValue(int param, const CParamValue& value)
{
    return SetInstrumentParam(param, value);
}

void CProject::SetPresetParam(int param, const CParamValue& value)
{
    if (IsNaN(value))
        return;
    CSyncScope scope(*this, 0);
    AddSync(CSyncItem::Preset(param));
    GetPreset().SetParam(param, value);
}

bool CProject::SetSystemParam(int param, const CParamValue& value)
{
    CSyncScope scope(*this, 0);
    const bool changed = CSystem::Create().SetParam(param, value);
    // Only a reported change is recorded, and the same flag tells the caller.
    if (changed)
        AddSync(CSyncItem::System(param));
    return changed;
}

const CParamValue& CProject::GetSystemParam(int param) const
{
    return CSystem::Create().GetParam(param);
}

}  // namespace Project
