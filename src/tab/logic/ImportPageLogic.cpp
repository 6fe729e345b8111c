/*
 * Turns graph gestures and typed times into frame numbers, builds the graph's menus and applies
 * the page's edits to the project it is given. The selection, time, split-plan and menu code works
 * on its arguments alone; the rest goes through the project, looking strokes up by id. A split
 * passes through StrokeAtFrame, PlanSplit, AssignFileRange and CutStrokeAt in that order, with its
 * refusals settled before the first change. Edits of several objects share one CSyncScope, opened
 * before the first of them.
 */
#include "src/tab/logic/ImportPageLogic.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "project/EditModes.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/SyncScope.h"
#include "project/Zone.h"

namespace ImportPage {

namespace {

// The upper bound is raised to 0 first because std::clamp needs low <= high, so a negative frame
// count yields 0. Clamping happens in 64 bits, before the narrowing, so a huge frame cannot wrap.
int32_t ClampFrame(int64_t frame, int64_t frames)
{
    return int32_t(std::clamp<int64_t>(frame, 0, std::max<int64_t>(frames, 0)));
}

}  // namespace

// Nothing is clamped to the file here; IsValid tests that later. 900 then 200 is stored as
// 200..900, while 500 and 500 leave -1/-1, which SetStart and SetEnd take as no selection.
void SSelection::SetFromGraph(int32_t first, int32_t second)
{
    if (first == second) {
        m_start = m_end = -1;
        return;
    }
    m_start = std::min(first, second);
    m_end = std::max(first, second);
}

bool SSelection::SetStart(int64_t frame, int64_t frames)
{
    if (m_end == -1)
        return false;
    // Only a start beyond the end is moved: with the end at 1000, 1500 becomes 998. 1000 itself is
    // kept and gives a zero-length selection, which IsValid refuses.
    if (frame > m_end)
        frame = int64_t(m_end) - 2;
    const int32_t value = ClampFrame(frame, frames);
    if (value > m_end)
        return false;
    m_start = value;
    return true;
}

bool SSelection::SetEnd(int64_t frame, int64_t frames)
{
    if (m_end == -1)
        return false;
    if (frame < m_start)
        frame = int64_t(m_start) + 2;
    const int32_t value = ClampFrame(frame, frames);
    // Clamping can pull the end below the start when the file is shorter than the selection: a
    // start of 1200 in a file of 1000 frames gives 1000, and the old end stays.
    if (value < m_start)
        return false;
    m_end = value;
    return true;
}

std::optional<int32_t> ParseSelectionTime(const wxString& text, double rate, int64_t frames)
{
    std::string kept;
    for (const wxUniChar c : text) {
        if (c == ' ' || c == '\t' || c == 's')
            continue;
        // Tested before the narrowing to char, which would otherwise turn a wide character into
        // some unrelated byte.
        if (!c.IsAscii())
            return std::nullopt;
        kept.push_back(char(c));
    }
    double seconds = 0.0;
    const char* end = kept.data() + kept.size();
    const auto [at, error] = std::from_chars(kept.data(), end, seconds);
    // from_chars stops at the first character it cannot use, so "1,5" leaves at short of the end
    // and is refused. It also accepts "inf" and "nan", hence the finite test.
    if (kept.empty() || error != std::errc() || at != end || !std::isfinite(seconds))
        return std::nullopt;
    // A finite time can still overflow here, as 1e308 at 44100 does. The clamp below is done in
    // double first, since converting an out-of-range double to an integer is undefined. 1.5 at
    // 44100 gives frame 66150; fractions are cut off.
    const double frame = seconds * rate;
    if (!std::isfinite(frame))
        return std::nullopt;
    return ClampFrame(int64_t(std::clamp(frame, 0.0, double(std::max<int64_t>(frames, 0)))), frames);
}

// Two decimals are coarser than a frame: at 44100, frame 66200 shows as "1.50s", which
// ParseSelectionTime reads back as 66150. A rate of 0 or below shows "0.00s" instead of dividing
// by it.
wxString FormatSelectionTime(int32_t frame, double rate)
{
    return wxString::FromCDouble(rate > 0.0 ? frame / rate : 0.0, 2) + "s";
}

std::optional<SSplitPlan> PlanSplit(double begin, double end, int32_t cursor, double rate)
{
    // At least one frame must lie on each side of the cursor. Written as negated comparisons so
    // that a NaN bound is refused too.
    if (!(begin <= double(cursor) - 1.0) || !(end >= double(cursor) + 1.0))
        return std::nullopt;
    // The parts overlap by a tenth of a second on each side of the cursor. With the cursor at
    // 50000 and a rate of 44100, the first ends at 54409 and the second begins at 45590. Neither
    // value is held to the old sample's bounds here; SplitAtCursor limits them to the file.
    const double tenth = rate * 0.1;
    SSplitPlan plan;
    plan.m_secondEnd = int32_t(end);
    plan.m_firstEnd = std::max(0, int32_t(double(cursor) - 1.0 + tenth));
    plan.m_secondBegin = std::min(int32_t(double(cursor) - tenth), plan.m_secondEnd);
    return plan;
}

std::vector<SMenuItem> GraphMenu(const SGraphMenuState& state)
{
    // Default values make the separator: id 0 and no text.
    const SMenuItem separator;
    if (state.m_inSelection)
        return {{kMenuAssignSample, "Assign Sample"},
                separator,
                {kMenuZoomSelection, "Zoom Selection"},
                {kMenuZoomOut, "Zoom Out"},
                {kMenuZoomOutFull, "Zoom Out Full"}};
    if (state.m_stroke < 0)
        return {{kMenuZoomIn, "Zoom In"}, {kMenuZoomOut, "Zoom Out"}, {kMenuZoomOutFull, "Zoom Out Full"}};
    // The split entry is listed even when it cannot be used, but disabled.
    return {state.m_strokePlayable ? SMenuItem{kMenuDisableSample, "Disable Sample"}
                                   : SMenuItem{kMenuEnableSample, "Enable Sample"},
            separator,
            {kMenuDeassignSample, "Deassign Sample"},
            {kMenuSplitAtCursor, "Split Sample At Cursor", state.m_canSplit},
            separator,
            {kMenuZoomSample, "Zoom Sample"},
            {kMenuZoomIn, "Zoom In"},
            {kMenuZoomOut, "Zoom Out"},
            {kMenuZoomOutFull, "Zoom Out Full"}};
}

void RemoveMediaFiles(Project::CProject& project, const std::vector<int32_t>& ids)
{
    Project::CSyncScope scope(project);
    for (int32_t id : ids)
        project.RemoveMediaFile(id);
}

void SetMediaFilesEnabled(Project::CProject& project, const std::vector<int32_t>& ids, bool enabled)
{
    Project::CSyncScope scope(project);
    // Ids whose file is gone are skipped, so a stale list selection does no harm to the others.
    for (int32_t id : ids)
        if (project.GetMediaFile(id))
            project.SetMediaFileEnabled(id, enabled);
}

void ToggleMediaFilesEnabled(Project::CProject& project, const std::vector<int32_t>& ids)
{
    const Project::CMediaFile* first = ids.empty() ? nullptr : project.GetMediaFile(ids.front());
    // The new state comes from the first file alone, so mixed files end up equal: with the first
    // on and the second off, both go off.
    if (first)
        SetMediaFilesEnabled(project, ids, first->GetParam(Project::kMediaIsEnabled).AsInt() == 0);
}

int32_t StrokeAtFrame(const Project::CProject& project, int32_t frame)
{
    if (!project.IsFocusValid())
        return -1;
    std::vector<int32_t> strokes;
    project.GetMediaFileStrokes(project.GetFocusMediaId(), strokes);
    // Samples may overlap, as the two parts of a split do; the first match in the order the
    // project lists them wins.
    for (int32_t id : strokes) {
        const Project::CStroke* stroke = project.GetStroke(id);
        if (stroke && stroke->GetNumber(Project::kStrokeBegin) <= frame && stroke->GetNumber(Project::kStrokeEnd) >= frame)
            return id;
    }
    return -1;
}

int AssignFileRange(Project::CProject& project, float level, int32_t first, int32_t last, int32_t key)
{
    return project.CreateStroke(project.GetFocusMediaId(), level, key, 0, first, last, -1, -1, true, -1, -1, true,
                                Project::ESearch::kUp, true);
}

namespace {

// The first part of a split ends at end: its stop and loop are kept inside it.
void CutStrokeAt(Project::CProject& project, Project::CStroke& first, double end)
{
    project.SetStrokeParamValue(first, Project::kStrokeEnd, Project::CParamValue::Real(end));
    if (first.GetNumber(Project::kStrokeStop) > end)
        project.SetStrokeParamValue(first, Project::kStrokeStop, Project::CParamValue::Real(end));
    const double loopStart = first.GetNumber(Project::kStrokeLoopStart);
    if (loopStart > end)
        project.SetStrokeParamValue(first, Project::kStrokeLoopStart, Project::CParamValue::Real(end));
    // loopStart still holds the value from before the cut, so the limit is applied again in start.
    // With end 54409, a loop at 50000 of length 10000 shrinks to 4409; a loop starting at 60000
    // moves to 54409 with length 0.
    const double loopLength = first.GetNumber(Project::kStrokeLoopLengthLong);
    const double start = std::min(loopStart, end);
    if (start + loopLength > end)
        project.SetStrokeParamValue(first, Project::kStrokeLoopLengthLong,
                                    Project::CParamValue::Real(std::max(0.0, end - start)));
}

}  // namespace

const char* SplitAtCursor(Project::CProject& project, int32_t cursor, const SSplitSource& source)
{
    const int32_t strokeId = StrokeAtFrame(project, cursor);
    if (strokeId < 0)
        return "No sample selected.";
    Project::CStroke* stroke = project.GetStroke(strokeId);
    const Project::CZone* zone = stroke ? project.GetStrokeZone(strokeId) : nullptr;
    const Project::CZone* focusZone = project.GetFocusZone();
    // The sample is found by the cursor, but the target key comes from the focused zone, so both
    // must have the same root key.
    if (!zone || !focusZone || zone->GetInt(Project::kZoneRootKey) != focusZone->GetInt(Project::kZoneRootKey))
        return "Zone focus mismatch.";
    if (!stroke)
        return "Cannot find the focused sample.";
    const std::optional<SSplitPlan> plan = PlanSplit(stroke->GetNumber(Project::kStrokeBegin),
                                                     stroke->GetNumber(Project::kStrokeEnd), cursor, source.m_rate);
    if (!plan)
        return "Cursor is not inside the selected sample.";
    if (!project.GetFocusMediaFile() || !source.m_peak)
        return "Unable to get focused file.";
    const int32_t key = focusZone->GetInt(Project::kZoneRootKey);
    // The key above must be free, or the zones from there up must fit one key higher.
    const bool keyTaken = project.GetZoneByRootKey(key + 1) != nullptr;
    if (keyTaken) {
        // The highest zone moves up with the rest, so it decides: at 108 it would become 109 and
        // the split is refused before anything has changed.
        int32_t highest = key + 1;
        for (auto z = project.GetZoneBegin(); z != project.GetZoneEnd(); ++z)
            highest = std::max(highest, (**z).GetInt(Project::kZoneRootKey));
        if (highest + 1 > 108)
            return "No free key above the sample.";
    }
    Project::CSyncScope scope(project);
    // Done before the new sample is made; with key + 1 still taken, AssignFileRange would look for
    // a free key further up.
    if (keyTaken)
        project.TransposeZones(1, key + 1);
    // Both parts stay inside the file.
    const int32_t secondBegin = std::max(plan->m_secondBegin, 0);
    const int32_t secondEnd = int32_t(std::min<int64_t>(plan->m_secondEnd, source.m_frames));
    const int second = AssignFileRange(project, source.m_peak(secondBegin, secondEnd), secondBegin, secondEnd, key + 1);
    // The moved zones now start at key + 2, so shifting from there by -1 undoes the move exactly.
    // The first part has not been cut yet and needs no repair.
    if (second < 0) {
        if (keyTaken)
            project.TransposeZones(-1, key + 2);
        return "Sample assign failed.";
    }
    // Fetched again by id, since zones and strokes have changed after the earlier pointer was
    // taken.
    if (Project::CStroke* first = project.GetStroke(strokeId))
        CutStrokeAt(project, *first, double(std::min<int64_t>(plan->m_firstEnd, source.m_frames)));
    project.FocusStroke(second, true);
    return nullptr;
}

// Opens no change scope of its own; DeassignFocusedStroke wraps it in one.
bool DeassignStroke(Project::CProject& project, int32_t strokeId)
{
    return project.RemoveStroke(strokeId, Project::ERefocus(2));
}

// Two kinds of "no" are kept apart: nullopt when there was no valid focus, false when the removal
// itself did not succeed.
std::optional<bool> DeassignFocusedStroke(Project::CProject& project)
{
    if (!project.IsFocusValid())
        return std::nullopt;
    Project::CSyncScope scope(project);
    return DeassignStroke(project, project.GetFocusStrokeId());
}

void DeassignFocusedFile(Project::CProject& project)
{
    Project::CSyncScope scope(project);
    project.RemoveMediaFileStrokes(project.GetFocusMediaId(), Project::ERefocus(2));
}

void SetStrokeEnabled(Project::CProject& project, int32_t strokeId, bool enabled)
{
    Project::CSyncScope scope(project);
    project.SetStrokeEnabled(strokeId, enabled);
}

}  // namespace ImportPage
