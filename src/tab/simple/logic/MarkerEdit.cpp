#include "src/tab/simple/logic/MarkerEdit.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "audio/AData.h"
#include "audio/LoopCycleHelper.h"
#include "audio/LoopSearch.h"
#include "kivo/app/GuiHost.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/StrokeEdit.h"
#include "project/SyncScope.h"

namespace TabSimple {

namespace {
// Below this pitch confidence the stroke's root key gives the frequency.
constexpr float kPitchConfidence = 0.85f;
}  // namespace

CMarkerEdit::CMarkerEdit(Project::CProject& project, Project::CStroke& stroke,
                         std::shared_ptr<NAudio::CAData> rendering, bool noSnap, bool undoSkip, int mode,
                         int xfadePercent)
    : m_project(project), m_stroke(stroke), m_rendering(std::move(rendering)), m_noSnap(noSnap),
      m_undoSkip(undoSkip), m_markers(stroke, mode, xfadePercent)
{
}

CMarkerEdit::~CMarkerEdit()
{
    try {
        Commit();
    } catch (...) {
        // A destructor must not throw; the markers stay as they were.
    }
    m_rendering.reset();
}

double CMarkerEdit::SnapLength(double length, double rate) const
{
    NAudio::LoopCycleHelper helper(m_project, m_stroke);
    double f = helper.GetEstimatedPitch();
    if (helper.GetPitchConfidence() < kPitchConfidence)
        f = helper.GetRootFrequency();
    if (!(f > 0.0) || !std::isfinite(f))
        return length;
    const bool shortLoop = m_stroke.GetParam(Project::kStrokeShortLoopEnabled).AsBool();
    const double current = m_stroke.GetNumber(shortLoop ? Project::kStrokeLoopLengthShort : Project::kStrokeLoopLengthLong);
    const double period = rate / f;
    const double oldCycles = std::floor(current / period + 0.5);
    const double newCycles = std::max(1.0, std::floor(length / period + 0.5));
    if (oldCycles == newCycles)
        return current;
    if (newCycles > 1.0e6)
        return length;
    const NAudio::ShortLoopLengthResult found =
        NAudio::FindShortLoopLength(m_project, m_stroke, static_cast<int>(newCycles), f);
    if (found.IsPastEnd() || !(found.GetLength() > 0.0))
        return length;
    return found.GetLength();
}

const std::optional<SMarkerWrite>& CMarkerEdit::Commit()
{
    if (m_committed)
        return m_written;
    m_committed = true;
    if (!m_project.IsFocusValid() || !m_rendering)
        return m_written;

    SMarkerCommitContext context;
    context.rate = m_rendering->GetSampleRate();
    context.frameCount = m_rendering->GetEndFrame();
    context.strokeEnd = m_stroke.GetNumber(Project::kStrokeEnd);
    const Project::CParamDesc& shortDesc = m_project.GetStrokeParamDesc(m_stroke, Project::kStrokeLoopLengthShort);
    const Project::CParamDesc& longDesc = m_project.GetStrokeParamDesc(m_stroke, Project::kStrokeLoopLengthLong);
    context.shortLower = shortDesc.m_lower.GetNumber();
    context.shortUpper = shortDesc.m_upper.GetNumber();
    context.longLower = longDesc.m_lower.GetNumber();
    context.longUpper = longDesc.m_upper.GetNumber();
    context.noSnap = m_noSnap;
    const double rate = context.rate;
    context.snap = [this, rate](double length) { return SnapLength(length, rate); };

    m_written = ComputeMarkerWrite(m_markers, context);
    if (m_written)
        Write(*m_written);
    return m_written;
}

void CMarkerEdit::Write(const SMarkerWrite& w)
{
    // The skip is spent by the next notification the undo side receives. A posted one
    // would arrive after the following moves of a drag, each of which sets the skip again
    // (the calls do not add up), and the later ones would be recorded as steps of their
    // own: a skipped write is therefore delivered at once.
    std::optional<Project::CSyncScope> atOnce;
    if (m_undoSkip) {
        atOnce.emplace(m_project, 1);
        Kivo::GetGuiHost().SkipNextUndo();
    }
    // One hold over all writes: no intermediate state is reordered; the stroke checks its
    // marker order once, when the edit ends.
    Project::CStrokeEdit edit(m_project, m_stroke);
    auto set = [&](int id, double value) {
        edit.SetParam(id, Project::CParamValue(m_stroke.GetDesc(id).GetType(), value));
    };
    set(Project::kStrokeBegin, w.begin);
    set(Project::kStrokeEnd, w.end);
    set(Project::kStrokeStart, w.start);
    set(Project::kStrokeStartSecondary, w.startSecondary);
    set(Project::kStrokeLoopEnabled, w.loopOn ? 1.0 : 0.0);
    set(Project::kStrokeLoopStart, w.loopStart);
    set(Project::kStrokeShortLoopEnabled, w.shortLoop ? 1.0 : 0.0);
    if (w.shortLoop) {
        set(Project::kStrokeLoopLengthShort, w.loopLength);
        set(Project::kStrokeLoopXFadeShort, w.xfadePercent);
    } else {
        set(Project::kStrokeLoopLengthLong, w.loopLength);
    }
    set(Project::kStrokeStop, w.stop);
    set(Project::kStrokeLoopXFadeLengthLong, w.xfadeFrames);
}

}  // namespace TabSimple
