/*
 * Keeps the wave graph in step with the focused stroke. Project changes enter through Update,
 * which redraws markers and ranges, sets dirty bits and, after a focus move, brings the stroke
 * into view; UpdateCurves turns the dirty bits into curves. Hold and Release nest around such
 * work, so the graph opens one update and repaints at the outermost Release. Zoom methods change
 * the visible range and then call RefreshView, which records the markers in view and picks the
 * curve layout. The next focus move uses that record to show the same kinds of marker.
 */
#include "src/tab/simple/logic/GraphHandler.h"

#include <algorithm>
#include <cmath>

#include "audio/AData.h"
#include "audio/ProjectAudio.h"
#include "audio/RenderSettings.h"
#include "audio/StrokeCache.h"
#include "audio/ThumbStroke.h"
#include "audio/ThumbStrokeBuilder.h"
#include "project/CurrentProject.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "project/SyncInfo.h"
#include "project/Zone.h"
#include "src/framework/NoteNames.h"
#include "widgets/logic/ThemeColours.h"

using namespace Project;
using Kivo::Widget::SRgba;

namespace TabSimple {

namespace {

// The short-loop flag decides which of the two stored lengths counts; markers, ranges, the
// envelope and the loop zoom share this choice.
double LoopLength(const CStroke& s)
{
    return s.GetParam(kStrokeShortLoopEnabled).AsBool() ? s.GetNumber(kStrokeLoopLengthShort)
                                                        : s.GetNumber(kStrokeLoopLengthLong);
}

// One conversion serves both drawing and the visibility tests, so a marker is tested at the same
// frame at which it is drawn.
int32_t Frame(double v) { return Plot::TruncToInt(v); }

bool LoopOn(const CStroke& s) { return s.GetParam(kStrokeLoopEnabled).AsBool(); }

}  // namespace

// The graph pointer is fetched once, here, and may be null; methods test it before use or rely on
// a caller that did.
CGraphHandler::CGraphHandler(IGraphHandler& handler) : m_handler(handler), m_graph(handler.GraphHandler_GetGraph()) {}

CGraphHandler::~CGraphHandler()
{
    // A batch left open by an exception still ends the graph's update.
    if (m_batchCount > 0 && m_graph)
        m_graph->EndUpdate();
}

std::shared_ptr<NAudio::CAData> CGraphHandler::Shown() const
{
    // Null when the handler has no stroke, so callers need just one test.
    return m_handler.GraphHandler_HasStroke() ? m_handler.GraphHandler_GetStroke() : nullptr;
}

CProject* CGraphHandler::ValidFocusProject() const
{
    CProject* project = GetCurrentProject();
    // A non-null result promises a focus stroke too, which is why callers dereference
    // GetFocusStroke without another test.
    return project && project->IsFocusValid() && project->GetFocusStroke() ? project : nullptr;
}

void CGraphHandler::Hold()
{
    // Only the step from 0 to 1 opens the graph's update; nested calls just count.
    if (m_batchCount++ == 0 && m_graph)
        m_graph->BeginUpdate();
}

void CGraphHandler::Release()
{
    // A Release without a Hold is ignored, and the short circuit keeps the count from going below
    // 0. From 2 the count drops to 1 and nothing else happens; from 1 it reaches 0 and the batch
    // ends.
    if (m_batchCount <= 0 || --m_batchCount > 0)
        return;
    // Curves are built while the graph's update is still open, so they appear in the same repaint
    // as the markers.
    UpdateCurves();
    if (m_graph) {
        m_graph->EndUpdate();
        m_graph->RefreshNow();
    }
}

bool CGraphHandler::IsGraphChange(const CSyncInfo& info)
{
    // A selection change counts, because ranges are coloured and ordered by selection.
    for (int p : {kFocusMediaID, kFocusStrokeID, kFocusSelection})
        if (info.IsFocusChanged(p))
            return true;
    for (int p : {kZoneRootKey, kZoneIsEnabled})
        if (info.IsZoneChanged(p))
            return true;
    if (info.IsSystemChanged(kSystemLoopOut))
        return true;
    // These are the stroke values the drawing depends on. If drawing starts to read another
    // parameter, it has to be listed here, or a change to it leaves the graph stale.
    for (int p : {kStrokeIsEnabled, kStrokeStart, kStrokeLoopEnabled, kStrokeShortLoopEnabled, kStrokeLoopStart,
                  kStrokeLoopLengthLong, kStrokeLoopLengthShort, kStrokeFadeOutEnable, kStrokeFadeOutLength,
                  kStrokeLoopXFModeLong, kStrokeLoopXFadeLengthLong, kStrokeLoopXFadeShort, kStrokeStop, kStrokeEnd,
                  kStrokeBegin})
        if (info.IsStrokeChanged(p))
            return true;
    return false;
}

void CGraphHandler::Update(CStroke* focused, const CSyncInfo& info)
{
    // A mere selection change is not a focus move: it redraws the ranges but leaves the view
    // alone.
    const bool focusMoved = info.IsFocusChanged(kFocusMediaID) || info.IsFocusChanged(kFocusStrokeID);
    // Remembers whether this call opened a batch, so that Release at the end is called only for
    // its own Hold.
    bool held = false;
    if (IsGraphChange(info)) {
        Hold();
        held = true;
        if (focused) {
            // During a marker drag only the fades and ranges are redrawn.
            DrawMarkers(*focused, m_markerDrag);
        } else if (m_graph) {
            // No stroke in focus (a media file alone): no markers, and the ranges of its
            // strokes, if any.
            for (int type = kElementXFadeIn; type <= kElementFadeOut; ++type)
                m_graph->RemoveElements(type);
            // The id -1 stands for no focused stroke, so no range is drawn as focused.
            if (const CProject* project = GetCurrentProject())
                DrawRanges(*project, -1);
        }
        if (focusMoved) {
            // The envelope and the close-up layout belonged to the previous stroke. Both go back
            // to off, and all curves are marked for rebuilding.
            m_levelEnvelope = false;
            m_closeZoom = false;
            m_dirty |= kDirtyMain | kDirtyEnvelope | kDirtyLayout;
        }
        // The envelope depends on the loop settings and on the system's loop-out switch, so a
        // change to one of these rebuilds it.
        bool envelope = info.IsSystemChanged(kSystemLoopOut);
        for (int p : {kStrokeStart, kStrokeLoopStart, kStrokeLoopLengthLong, kStrokeLoopEnabled, kStrokeLoopLengthShort,
                      kStrokeLoopXFadeLengthLong, kStrokeLoopXFModeLong, kStrokeLoopXFadeShort, kStrokeShortLoopEnabled})
            envelope = envelope || info.IsStrokeChanged(p);
        if (envelope) {
            const CProject* project = GetCurrentProject();
            m_levelEnvelope = project && project->GetSystemParam(kSystemLoopOut).AsBool() && focused && LoopOn(*focused);
            // Marked even if the envelope has just been switched off, because UpdateCurves removes
            // the old curve only when this bit is set.
            m_dirty |= kDirtyEnvelope;
        }
    }
    // Done inside the batch, so the new view and the new markers show together. The focus ids
    // tested here are also graph changes, so a batch is open whenever this runs.
    if (focusMoved)
        EnsureFocusVisible();
    if (held)
        Release();
}

void CGraphHandler::Clear()
{
    // Cancelled before the graph is emptied, so that a build still under way does not add its
    // envelope to a graph without a stroke.
    if (m_envelopeBuilder)
        m_envelopeBuilder->Cancel();
    if (m_graph)
        m_graph->ClearStroke();
}

void CGraphHandler::ResetDragState()
{
    m_markerDrag = false;
    m_markerDragEnded = false;
    m_curveDrag = false;
    m_levelEnvelope = false;
    m_closeZoom = false;
    // With no markers on record, the next focus move shows the whole file instead of following the
    // earlier view.
    m_visibleMarkers = 0;
}

// ---- markers and ranges ----

void CGraphHandler::DrawMarkers(const CStroke& s, bool dragging)
{
    if (!m_graph)
        return;
    // Fades are placed below only if they have a length, so old ones must go first or they would
    // stay after being switched off.
    for (int type : {kElementXFadeIn, kElementXFadeOut, kElementFadeOut})
        m_graph->RemoveElements(type);
    const std::shared_ptr<NAudio::CAData> shown = Shown();
    // The shown audio sets the right-hand drag limit; without it the stroke's own end does.
    const int32_t frames = shown ? shown->GetEndFrame() : Frame(s.GetNumber(kStrokeEnd));
    const int32_t start = Frame(s.GetNumber(kStrokeStart));
    const int32_t stop = Frame(s.GetNumber(kStrokeStop));
    if (LoopOn(s)) {
        // Looped and unlooped strokes use different marker sets, so each branch removes the
        // other's elements.
        m_graph->RemoveElements(kElementStartStop);
        const double loopStart = s.GetNumber(kStrokeLoopStart);
        const double loopEnd = loopStart + LoopLength(s);
        // While the user drags, the markers are not placed again, which leaves the dragged element
        // alone.
        if (!dragging) {
            // The first range is the drag limit, the second the position. The start marker can go
            // from 0 to kMarkerGap before the loop, and the loop region from kMarkerGap after the
            // start to the end of the audio, so the two keep their distance.
            m_graph->PlaceElement(kElementLoopStartMarker, {0, Frame(loopStart) - kMarkerGap}, {start, start});
            m_graph->PlaceElement(kElementLoopRegion, {start + kMarkerGap, frames}, {Frame(loopStart), Frame(loopEnd)});
        }
        // The short cross-fade is a percentage of the loop, the long one already a length: 20
        // percent of a 500-frame loop is 100 frames.
        const double a = s.GetParam(kStrokeShortLoopEnabled).AsBool()
                             ? s.GetInt(kStrokeLoopXFadeShort) * s.GetNumber(kStrokeLoopLengthShort) / 100.0
                             : s.GetNumber(kStrokeLoopXFadeLengthLong);
        if (a > 0.0) {
            // Both fades end at a loop boundary. With a loop from 1000 to 1500 and a fade of 100,
            // they cover 900 to 1000 and 1400 to 1500.
            const SGraphRange in{Frame(loopStart - a), Frame(loopStart)};
            const SGraphRange out{Frame(loopEnd - a), Frame(loopEnd)};
            m_graph->PlaceElement(kElementXFadeIn, in, in);
            m_graph->PlaceElement(kElementXFadeOut, out, out);
        }
    } else {
        m_graph->RemoveElements(kElementLoopStartMarker);
        m_graph->RemoveElements(kElementLoopRegion);
        // In record mode 3 the start and stop element is not placed.
        if (!dragging && m_graph->GetRecordMode() != 3)
            m_graph->PlaceElement(kElementStartStop, {0, frames}, {start, stop});
        const int32_t fade = s.GetInt(kStrokeFadeOutLength);
        if (s.GetParam(kStrokeFadeOutEnable).AsBool() && fade > 0) {
            // The fade ends at the stop marker: a stop at 5000 with a fade of 400 covers 4600 to
            // 5000.
            const SGraphRange r{stop - fade, stop};
            m_graph->PlaceElement(kElementFadeOut, r, r);
        }
    }
    if (const CProject* project = GetCurrentProject())
        DrawRanges(*project, s.GetId());
}

void CGraphHandler::DrawRanges(const CProject& project, int32_t focusedId)
{
    // Ranges and the stroke list are rebuilt from nothing each time. The caller must have checked
    // that the graph exists.
    m_graph->RemoveElements(kElementRange);
    m_strokeList.clear();
    const SRgba ground = Widgets::CThemeColours::Get(m_graph->GetRecordMode() == 3 ? 9 : 8);
    const GuiColours::SPenSpec pen = GuiColours::SolidPen(ground);
    const GuiColours::SBrushSpec brush = GuiColours::SolidBrush(ground);
    const int32_t media = project.GetFocusMediaId();
    const int32_t focusZone = project.GetFocusZoneId();
    for (auto z = project.GetZoneBegin(); z != project.GetZoneEnd(); ++z) {
        const CZone& zone = **z;
        int index = 0;
        // The index also counts strokes that are skipped for lying in another file, so "Sample 3"
        // is the third stroke of its zone even if it is the only one drawn.
        for (auto it = zone.StrokeBegin(); it != zone.StrokeEnd(); ++it, ++index) {
            const CStroke& s = **it;
            if (s.GetInt(kStrokeFileID) != media)
                continue;
            const double start = s.GetNumber(kStrokeStart);
            // A looped stroke's range reaches to the end of its loop, others to the stop marker.
            const double end = LoopOn(s) ? s.GetNumber(kStrokeLoopStart) + LoopLength(s) : s.GetNumber(kStrokeStop);
            const bool selected = project.IsSelected(ESelection::kStrokes, s.GetId());
            const bool isFocused = s.GetId() == focusedId;
            // A stroke shows as enabled only if its zone is enabled too.
            const bool enabled = zone.GetInt(kZoneIsEnabled) != 0 && s.GetInt(kStrokeIsEnabled) != 0;
            Plot::SRangeInfo info;
            info.m_firstText = NoteNameFromNumber(zone.GetInt(kZoneRootKey));
            info.m_secondText = wxString::Format("Sample %d", index + 1);
            // The first match wins: focused, then selected, then in the focused zone, then the
            // rest.
            info.m_order = isFocused ? 3 : selected ? 2 : zone.GetId() == focusZone ? 1 : 0;
            info.m_showA = enabled;
            info.m_showB = selected;
            info.m_value = s.GetId();
            const SRgba& c50 = Widgets::CThemeColours::Get(50);
            const SRgba& c5 = Widgets::CThemeColours::Get(5);
            const SRgba& c10 = Widgets::CThemeColours::Get(10);
            info.m_colours[0] = c50;
            // Disabling a stroke swaps these two entries: selected and enabled gives colours 5 and
            // 10, selected and disabled 10 and 5. Without selection, 50 takes the place of 10.
            info.m_colours[1] = enabled ? c5 : (selected ? c10 : c50);
            info.m_colours[2] = enabled ? (selected ? c10 : c50) : c5;
            // Darkening sets the other selected strokes apart from the focused one.
            if (selected && !isFocused) {
                info.m_colours[1] = Widgets::CThemeColours::Darken(info.m_colours[1], 0.7);
                if (enabled)
                    info.m_colours[2] = Widgets::CThemeColours::Darken(info.m_colours[2], 0.7);
            }
            m_graph->SetRangeElement(Frame(start), Frame(end), pen, brush, info);
            m_strokeList.push_back({s.GetId(), Frame(start), Frame(end)});
        }
    }
    // Sorted by start frame; the stable sort keeps strokes with equal starts in zone order.
    std::stable_sort(m_strokeList.begin(), m_strokeList.end(),
                     [](const SStrokeSpan& a, const SStrokeSpan& b) { return a.start < b.start; });
}

// ---- view ----

void CGraphHandler::RefreshView()
{
    if (!m_graph)
        return;
    // Without a valid focus the earlier record of visible markers is left as it is.
    if (CProject* project = ValidFocusProject())
        UpdateVisibleMarkers(*project->GetFocusStroke(), m_graph->GetVisibleRange());
    const std::shared_ptr<NAudio::CAData> shown = Shown();
    if (shown && shown->GetChannelCount() > 1) {
        // Only audio with more than one channel has a close-up layout. The limit is inclusive, and
        // curves are rebuilt only when it is crossed: going from 12.5 to 12 frames per pixel
        // changes the layout, going on to 6 does not.
        const bool close = m_graph->GetFramesPerPixel() <= 12.0;
        if (close != m_closeZoom) {
            m_closeZoom = close;
            m_dirty |= kDirtyLayout;
        }
    }
    UpdateCurves();
}

void CGraphHandler::UpdateVisibleMarkers(const CStroke& s, SGraphRange visible)
{
    auto in = [&](double v) {
        const int32_t f = Frame(v);
        // Both ends count as visible.
        return visible.first <= f && f <= visible.last;
    };
    uint32_t bits = 0;
    if (in(s.GetNumber(kStrokeStart)))
        bits |= kVisibleStart;
    // An unlooped stroke still stores a loop start, so the loop flag is tested first.
    if (LoopOn(s) && in(s.GetNumber(kStrokeLoopStart)))
        bits |= kVisibleLoopStart;
    if (in(s.GetNumber(kStrokeStop)))
        bits |= kVisibleStop;
    m_visibleMarkers = bits;
    // GetMarkerRange uses this width to keep the zoom when it moves the view to another stroke.
    m_visibleWidth = visible.last - visible.first;
}

void CGraphHandler::UpdateCurves()
{
    // Cheap when nothing is dirty, so RefreshView can call this after each view change.
    if (m_dirty == 0 || !m_graph)
        return;
    const std::shared_ptr<NAudio::CAData> shown = Shown();
    if ((m_dirty & (kDirtyMain | kDirtyLayout)) && shown) {
        if (m_closeZoom) {
            // The close-up needs two curves; SetStrokeCurve comes first and the second is added to
            // it.
            m_graph->SetStrokeCurve(shown, GraphCurveSpec(0, 5, 1, 4));
            m_graph->AddCurve(shown, GraphCurveSpec(1, 5, 0, 5));
        } else {
            m_graph->SetStrokeCurve(shown, GraphCurveSpec(0, 5, 1, 3));
        }
        // The envelope is added again on top whenever the stroke's curve is set anew.
        if (m_levelEnvelope)
            m_dirty |= kDirtyEnvelope;
    }
    if (m_dirty & kDirtyEnvelope) {
        // The old envelope and a pending build are dropped before it is decided whether a new one
        // is needed, so switching it off takes this path too.
        m_graph->RemoveCurves(kEnvelopeLayer);
        m_envelope.reset();
        if (m_envelopeBuilder)
            m_envelopeBuilder->Cancel();
        CProject* project = ValidFocusProject();
        if (m_levelEnvelope && project && shown && shown->GetSampleRate() > 0.0) {
            const CStroke& s = *project->GetFocusStroke();
            if (std::shared_ptr<NAudio::CAStroke> audio = NAudio::GetAudioStroke(*project, s)) {
                const double loopStart = s.GetNumber(kStrokeLoopStart);
                const double start = s.GetNumber(kStrokeStart);
                GraphCurveSpec spec(5, 2, kEnvelopeLayer, 2);
                // The envelope counts from the stroke's start. With start 1000, loop start 3000
                // and length 2000, the offset is -1000 and the limits are 2000 and 4000.
                spec.m_offset = Frame(-start);
                spec.m_firstLimit = Frame(loopStart - start);
                spec.m_lastLimit = Frame(loopStart - start + LoopLength(s));
                // Built here, on the GUI thread, if a worker isn't wanted or the request returns
                // false.
                if (!BuildsEnvelopeAside(*audio) || !RequestEnvelope(*audio, loopStart, spec, shown->GetSampleRate()))
                    ShowEnvelope(std::make_shared<NAudio::CAThumbStroke>(audio, NAudio::SRenderSettings(), loopStart),
                                 spec, shown->GetSampleRate());
            }
        }
    }
    m_dirty = 0;
}

bool CGraphHandler::BuildsEnvelopeAside(const NAudio::CAStroke& audio)
{
    // The overview renders the whole stroke. While the stroke cache renders in the background
    // the GUI thread does so as well; while it is paused (a generation runs) the overview is
    // built on a worker. A stroke whose media was given back is rendered whole already: its
    // last stage answers at once, while a copy would open the media again here.
    NAudio::CStrokeCache* cache = NAudio::GetStrokeCache();
    return cache && !cache->GetRenderer().IsEnabled() && audio.HoldsMedia();
}

bool CGraphHandler::RequestEnvelope(const NAudio::CAStroke& audio, double loopStart, const GraphCurveSpec& spec,
                                    double shownRate)
{
    // Created on first use and then reused; Clear and UpdateCurves cancel its work.
    if (!m_envelopeBuilder)
        m_envelopeBuilder = std::make_unique<NAudio::CThumbStrokeBuilder>();
    // Until the result arrives the graph shows the curve without its envelope.
    return m_envelopeBuilder->Request(audio.Clone(), NAudio::SRenderSettings(), loopStart,
                                      [this, spec, shownRate](std::shared_ptr<NAudio::CAThumbStroke> envelope) {
                                          // An empty result adds nothing, so the curve stays
                                          // without an envelope.
                                          if (!m_graph || !envelope)
                                              return;
                                          // The result arrives outside Update, so it needs its own
                                          // batch to be repainted.
                                          Hold();
                                          ShowEnvelope(std::move(envelope), spec, shownRate);
                                          Release();
                                      });
}

void CGraphHandler::ShowEnvelope(std::shared_ptr<NAudio::CAThumbStroke> envelope, GraphCurveSpec spec,
                                 double shownRate)
{
    // Relates the envelope's rate to that of the shown audio: 22050 over 44100 gives 0.5.
    // UpdateCurves has already made sure that the divisor is above 0.
    spec.m_scale = envelope->GetSampleRate() / shownRate;
    m_envelope = std::move(envelope);
    m_graph->AddCurve(m_envelope, spec);
}

bool CGraphHandler::IsEnvelopePending() const { return m_envelopeBuilder && m_envelopeBuilder->IsPending(); }

bool CGraphHandler::GetMarkerRange(const CStroke& s, SGraphRange& range) const
{
    bool any = false, extended = false;
    double lo = 0.0, hi = 0.0;
    auto add = [&](double v) {
        if (!any) {
            // The first value sets the lower end, and later ones can only raise the upper end.
            lo = hi = v;
            any = true;
        } else if (v > hi) {
            hi = v;
            extended = true;
        }
    };
    if (m_visibleMarkers & kVisibleStart)
        add(s.GetNumber(kStrokeStart));
    if ((m_visibleMarkers & kVisibleLoopStart) && LoopOn(s))
        add(s.GetNumber(kStrokeLoopStart));
    if (m_visibleMarkers & kVisibleStop)
        add(s.GetNumber(kStrokeStop));
    // Reached, for example, if only a loop start was in view and this stroke has no loop.
    if (!any)
        return false;
    // The span never shrinks below the last visible width. With width 1000 and markers at 2000 and
    // 4000, the span is 2000, the margin 100 and the range 1900 to 4100. A single marker at 2000
    // gets no margin, and the range is 2000 to 3000.
    const double span = std::max(double(m_visibleWidth), hi - lo);
    const double margin = extended ? 0.05 * span : 0.0;
    range = {Frame(lo - margin), Frame(lo + span + margin)};
    return true;
}

void CGraphHandler::EnsureFocusVisible()
{
    CProject* project = ValidFocusProject();
    if (!project || !m_graph)
        return;
    const CStroke& s = *project->GetFocusStroke();
    // The bits still describe the view before the focus moved, so they tell which kinds of marker
    // the user was looking at.
    if (m_visibleMarkers != 0) {
        const SGraphRange visible = m_graph->GetVisibleRange();
        auto in = [&](double v) {
            const int32_t f = Frame(v);
            return visible.first <= f && f <= visible.last;
        };
        bool allShown = true;
        if (m_visibleMarkers & kVisibleStart)
            allShown = allShown && in(s.GetNumber(kStrokeStart));
        // A stroke without a loop can't show the loop start, so the view has to move.
        if (m_visibleMarkers & kVisibleLoopStart)
            allShown = allShown && LoopOn(s) && in(s.GetNumber(kStrokeLoopStart));
        if (m_visibleMarkers & kVisibleStop)
            allShown = allShown && in(s.GetNumber(kStrokeStop));
        // If the same kinds of marker are already in sight, the view stays still.
        if (allShown)
            return;
        SGraphRange range;
        if (GetMarkerRange(s, range)) {
            m_graph->EnsureVisible(range);
        } else {
            // None of the earlier markers applies, so the whole stroke is shown with 5 percent on
            // each side.
            const double start = s.GetNumber(kStrokeStart), stop = s.GetNumber(kStrokeStop);
            const double b = 0.05 * (stop - start);
            m_graph->SetVisibleRange({Frame(start - b), Frame(stop + b)});
            RefreshView();
        }
        return;
    }
    if (const std::shared_ptr<NAudio::CAData> shown = Shown()) {
        // With no markers on record the whole file is shown: 10000 frames give -500 to 10500.
        const double n = shown->GetEndFrame();
        m_graph->SetVisibleRange({Frame(-0.05 * n), Frame(n + 0.05 * n)});
        RefreshView();
    }
}

// ---- zoom ----

void CGraphHandler::ZoomIn(double factor)
{
    if (!m_graph)
        return;
    m_graph->BeginUpdate();
    m_graph->ZoomIn(factor);
    m_graph->EndUpdate();
    // Called after the zoom, because it reads the new visible range and frames per pixel. The
    // other zoom methods keep this order.
    RefreshView();
}

void CGraphHandler::ZoomOut(double factor)
{
    if (!m_graph)
        return;
    m_graph->BeginUpdate();
    m_graph->ZoomOut(factor);
    m_graph->EndUpdate();
    RefreshView();
}

void CGraphHandler::ZoomInAt(double factor, int32_t frame)
{
    if (!m_graph)
        return;
    m_graph->BeginUpdate();
    m_graph->ZoomInAt(factor, frame);
    m_graph->EndUpdate();
    RefreshView();
}

void CGraphHandler::ZoomOutAt(double factor, int32_t frame)
{
    if (!m_graph)
        return;
    m_graph->BeginUpdate();
    m_graph->ZoomOutAt(factor, frame);
    m_graph->EndUpdate();
    RefreshView();
}

void CGraphHandler::ZoomToRange(SGraphRange range)
{
    if (!m_graph)
        return;
    m_graph->SetVisibleRange(range);
    // The selection has served its purpose once its range fills the view.
    m_graph->ClearSelection();
    RefreshView();
}

void CGraphHandler::ZoomAll()
{
    const std::shared_ptr<NAudio::CAData> shown = Shown();
    if (!shown || !m_graph)
        return;
    // The batch joins the new range, the vertical reset and rebuilt curves into one repaint.
    Hold();
    const double n = shown->GetEndFrame();
    m_graph->SetVisibleRange({Frame(-0.05 * n), Frame(n + 0.05 * n)});
    ResetVerticalZoom();
    RefreshView();
    Release();
}

void CGraphHandler::ZoomSample()
{
    CProject* project = ValidFocusProject();
    if (!project || !m_graph)
        return;
    const CStroke& s = *project->GetFocusStroke();
    Hold();
    const double start = s.GetNumber(kStrokeStart), stop = s.GetNumber(kStrokeStop);
    // A stroke from 1000 to 3000 has a margin of 100 and is shown from 900 to 3100.
    const double b = 0.05 * (stop - start);
    m_graph->SetVisibleRange({Frame(start - b), Frame(stop + b)});
    ResetVerticalZoom();
    RefreshView();
    Release();
}

void CGraphHandler::ZoomStart()
{
    CProject* project = ValidFocusProject();
    if (!project || !m_graph)
        return;
    const CStroke& s = *project->GetFocusStroke();
    Hold();
    const double start = s.GetNumber(kStrokeStart);
    const double b = 0.05 * (s.GetNumber(kStrokeStop) - start);
    // Shows about 5 percent of the stroke, a third of it before the start: from 1000 to 3000 that
    // is 967 to 1066. The vertical zoom is kept, unlike in the other stroke zooms.
    m_graph->SetVisibleRange({Frame(start - 0.33 * b), Frame(start + 0.66 * b)});
    RefreshView();
    Release();
}

void CGraphHandler::ZoomLoop()
{
    CProject* project = ValidFocusProject();
    if (!project || !m_graph)
        return;
    const CStroke& s = *project->GetFocusStroke();
    Hold();
    const double loopStart = s.GetNumber(kStrokeLoopStart), length = LoopLength(s);
    // The loop fills the middle third: a start of 3000 and a length of 500 show 2500 to 4000.
    m_graph->SetVisibleRange({Frame(loopStart - length), Frame(loopStart + 2.0 * length)});
    ResetVerticalZoom();
    RefreshView();
    Release();
}

// ---- vertical zoom ----

double CGraphHandler::FactorOfLevel(double level)
{
    const double l = std::clamp(level, 0.0, 100.0);
    // d runs from 1 to 8 and is cubed, so level 0 gives 1, level 50 about 1/91 and level 100 gives
    // 1/512.
    const double d = 1.0 + 7.0 * l / 100.0;
    return 1.0 / (d * d * d);
}

void CGraphHandler::ApplyVerticalLevel()
{
    m_verticalFactor = FactorOfLevel(m_verticalLevel);
    if (m_graph)
        m_graph->SetVerticalZoom(m_verticalFactor);
}

void CGraphHandler::SetVerticalZoom(double x)
{
    // Written as a negated comparison so that NaN is refused along with 0 and negative numbers.
    if (!(x > 0.0) || !std::isfinite(x))
        return;
    m_verticalFactor = 1.0 / x;
    // The inverse of FactorOfLevel: a magnification of 8 has cube root 2 and level 14.29, which
    // leads back to 1/8. The level is not clamped here, so above 512 it passes 100 until the next
    // step.
    m_verticalLevel = (std::cbrt(x) * 100.0 - 100.0) / 7.0;
    if (m_graph)
        m_graph->SetVerticalZoom(m_verticalFactor);
    RefreshView();
}

void CGraphHandler::ResetVerticalZoom()
{
    // Factor and level are reset together, so the next step starts from level 0.
    m_verticalFactor = 1.0;
    m_verticalLevel = 0.0;
    if (m_graph)
        m_graph->SetVerticalZoom(m_verticalFactor);
}

void CGraphHandler::StepVerticalZoom(double step)
{
    // Steps add to the level, not the factor, and stop at 0 and 100.
    m_verticalLevel = std::clamp(m_verticalLevel + step, 0.0, 100.0);
    ApplyVerticalLevel();
    RefreshView();
}

void CGraphHandler::SetRecordMode(int mode, int value)
{
    if (!m_graph)
        return;
    m_graph->BeginUpdate();
    m_graph->SetRecordMode(mode, value);
    // Zero restores scale and zoom mode 1; other record modes use 3 for both. The settings share
    // one update, so no half-changed state is drawn.
    m_graph->SetYScaleMode(mode != 0 ? 3 : 1);
    m_graph->SetZoomMode(mode != 0 ? 3 : 1);
    m_graph->SetViewAnchor(0, 0.0);
    m_graph->EndUpdate();
    m_graph->RefreshNow();
}

}  // namespace TabSimple
