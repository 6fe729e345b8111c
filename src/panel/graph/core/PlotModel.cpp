/*
 * Holds a plot's curves, elements, labels and geometry, and turns changes to them into layout
 * passes and redraw requests. A change of view or size goes to the geometry first, then the passes
 * bring the rest in line with it. While an update is open the passes only note that they are due
 * and redraw requests are dropped; EndUpdate runs what was noted and asks for a redraw. Until
 * TakeRedraw collects a request, the surface is invalidated again only if the level rises. Play
 * positions are posted through the surface and handled in OnPlayPosition.
 */
#include "src/panel/graph/core/PlotModel.h"

#include <algorithm>
#include <cstdlib>

#include "audio/AData.h"
#include "kivo/app/GuiHost.h"

namespace Plot {

namespace {

// Every type but the ranges 5-7 and 9-13 sits at one frame.
bool IsPointType(int type) { return !((type >= 5 && type <= 7) || (type >= 9 && type <= 13)); }

}  // namespace

CPlotModel::CPlotModel(IPlotSurface* surface) : m_surface(surface)
{
    // Gives the rectangles usable values before the first client size arrives.
    m_geometry.LayoutChannels();
}

CPlotModel::~CPlotModel()
{
    // Curves first, then elements, then both label lists.
    m_curves.clear();
    m_elements.clear();
    m_timeLabels.clear();
    m_ampLabels.clear();
}

// ---- curves ----

void CPlotModel::AddCurve(std::shared_ptr<NAudio::CAData> data, const GraphCurveSpec& spec, bool sample)
{
    GraphCurveSpec used = spec;
    const int channels = data ? data->GetChannelCount() : 1;
    // Settled before the row count below is chosen, which depends on the mode.
    if (used.m_mode == 3 && channels == 1)
        used.m_mode = 0;
    // The first curve fixes the number of rows: modes 3 to 5 use a single one, the others go by
    // the channels of the data. Later curves are built for the rows already there.
    if (m_curves.empty()) {
        const int mode = used.m_mode;
        m_geometry.SetChannelCount(mode >= 3 && mode <= 5 ? 1 : channels);
        m_geometry.LayoutChannels();
    }
    m_empty = false;
    SCurveLayer layer;
    layer.curve = std::make_unique<CCurve>(used, data, m_geometry.GetChannelCount());
    layer.data = std::move(data);
    layer.sample = sample;
    // Sorting moves the layers, but the curve stays where it is on the heap, so its address still
    // identifies it afterwards.
    const CCurve* added = layer.curve.get();
    m_curves.push_back(std::move(layer));
    SortCurves();
    if (IsUpdating()) {
        m_curvesPending = true;
        return;
    }
    for (SCurveLayer& l : m_curves) {
        if (l.curve.get() == added)
            LayoutCurve(l);
    }
}

void CPlotModel::SortCurves()
{
    // Stable, so curves of one layer keep the order they were added in. The front one after
    // sorting is what GetFirstData reads.
    std::stable_sort(m_curves.begin(), m_curves.end(),
                     [](const SCurveLayer& a, const SCurveLayer& b) { return a.curve->GetLayer() < b.curve->GetLayer(); });
}

void CPlotModel::RemoveCurves(int layer)
{
    std::erase_if(m_curves, [layer](const SCurveLayer& l) { return l.curve->GetLayer() == layer; });
    RequestRedraw(kRedrawFull);
}

void CPlotModel::ClearCurves()
{
    // Sample curves stay, and m_empty is left as it is, unlike in Clear.
    std::erase_if(m_curves, [](const SCurveLayer& l) { return !l.sample; });
    std::erase_if(m_elements, [](const std::unique_ptr<CElement>& e) { return e->GetType() == kRangeType; });
    RequestRedraw(kRedrawFull);
}

void CPlotModel::Clear()
{
    // Play positions are ignored until the next AddCurve resets this. The label lists are not
    // touched.
    m_empty = true;
    m_curves.clear();
    m_elements.clear();
    RequestRedraw(kRedrawFull);
}

NAudio::CAData* CPlotModel::GetFirstData() const { return m_curves.empty() ? nullptr : m_curves.front().data.get(); }

bool CPlotModel::FirstCurveHasData() const { return !m_curves.empty() && m_curves.front().data != nullptr; }

void CPlotModel::LayoutCurve(SCurveLayer& layer)
{
    CCurve& curve = *layer.curve;
    curve.SetView(m_geometry.GetView(), m_geometry.GetAmpMin(), m_geometry.GetAmpMax());
    const SSize size = m_geometry.GetRectSize();
    curve.SetRowSize(size.width, size.height);
    curve.Compute();
    RequestRedraw(kRedrawFull);
}

void CPlotModel::LayoutCurves()
{
    if (IsUpdating()) {
        m_curvesPending = true;
        return;
    }
    ++m_passes.curves;
    for (SCurveLayer& layer : m_curves)
        LayoutCurve(layer);
    const bool was = m_curvesPending;
    m_curvesPending = false;
    if (!was)
        RequestRedraw(kRedrawFull);
}

// ---- elements ----

CElement* CPlotModel::FindMutable(int type) const
{
    // Answers the first match in sort order; type 12 may occur several times.
    for (const auto& e : m_elements) {
        if (e->GetType() == type)
            return e.get();
    }
    return nullptr;
}

CElement* CPlotModel::FindElement(int type) const { return FindMutable(type); }

void CPlotModel::SortElements()
{
    // Has to be repeated after a change of layer. Type 12 elements on one layer keep the order
    // they were added in.
    std::stable_sort(m_elements.begin(), m_elements.end(), [](const auto& a, const auto& b) {
        if (a->GetLayer() != b->GetLayer())
            return a->GetLayer() < b->GetLayer();
        return a->GetType() < b->GetType();
    });
}

CElement* CPlotModel::AddElement(int type, SGraphRange range)
{
    if (type != 12 && FindMutable(type))
        return nullptr;
    if (IsPointType(type) && range.first != range.last)
        return nullptr;
    CElement temporary;
    CreatePlotElement(temporary, type, this);
    temporary.SetRange(range.first, range.last);
    // The copy starts with default range fields and no current part, so a range style has to be
    // set on the returned element, not on the temporary.
    auto element = std::make_unique<CElement>(temporary);
    if (IsUpdating())
        m_elementsPending = true;
    else
        element->UpdateLayout();
    // Stays valid until the element is removed: sorting moves the pointers in the list, not the
    // elements.
    CElement* added = element.get();
    m_elements.push_back(std::move(element));
    SortElements();
    RequestRedraw(kRedrawFull);
    return added;
}

void CPlotModel::RemoveElements(int type)
{
    // Range types lose every match, point types only the first.
    const bool all = !IsPointType(type);
    for (auto it = m_elements.begin(); it != m_elements.end();) {
        if ((*it)->GetType() != type) {
            ++it;
            continue;
        }
        it = m_elements.erase(it);
        RequestRedraw(kRedrawFull);
        if (!all)
            break;
    }
}

void CPlotModel::RemoveAllElements()
{
    m_elements.clear();
    RequestRedraw(kRedrawFull);
}

CElement* CPlotModel::SetElementRange(int type, SGraphRange range)
{
    CElement* e = FindMutable(type);
    // A range beyond the limits is refused, not clamped, and the caller gets the same null as for
    // a missing element.
    if (!e || range.first < e->GetLowerLimit() || range.last > e->GetUpperLimit())
        return nullptr;
    e->SetRange(range.first, range.last);
    e->UpdateLayout();
    RequestRedraw(kRedrawFull);
    return e;
}

CElement* CPlotModel::SetElementPosition(int type, int32_t frame) { return SetElementRange(type, {frame, frame}); }

void CPlotModel::SetElementBounds(int type, SGraphRange bounds)
{
    // The present frames are not checked against the new limits, which take effect with the next
    // move or SetElementRange.
    if (CElement* e = FindMutable(type))
        e->SetLimits(bounds.first, bounds.last);
}

bool CPlotModel::GetElementRange(int type, SGraphRange& range) const
{
    const CElement* e = FindMutable(type);
    if (!e)
        return false;
    range = {e->GetStart(), e->GetEnd()};
    return true;
}

void CPlotModel::SetElementStartById(int id, int32_t frame)
{
    for (auto& e : m_elements) {
        // The loop goes on after a match, so elements sharing an id all get the new start.
        if (e->GetType() == kRangeType && e->GetRangeInfo().m_value == id) {
            e->SetRange(frame, e->GetEnd());
            e->UpdateLayout();
            RequestRedraw(kRedrawFull);
        }
    }
}

CElement* CPlotModel::SetRangeElementStyle(SGraphRange range, const SPenSpec& pen, const SBrushSpec& brush,
                                           const SRangeInfo& info, int layer)
{
    CElement* e = AddElement(12, range);
    if (!e)
        return nullptr;
    e->SetRangeStyle(pen, brush, info);
    // The factory puts type 12 on layer 2, so a layer argument of 1 needs no second sort.
    if (e->GetLayer() != layer + 1) {
        e->SetLayer(layer + 1);
        SortElements();
    }
    return e;
}

CElement* CPlotModel::AddSelection(SGraphRange range)
{
    if (m_dragRunning)
        return nullptr;
    return AddElement(13, range);
}

SHandleHit CPlotModel::FindHandle(const SHitPoint& p, bool alt) const
{
    SHandleHit best;
    for (const auto& e : m_elements) {
        CElementPart* part = alt ? e->FindNearestEdge(p.x) : e->HitTest(p, 1, m_geometry.GetScale());
        // FindNearestEdge looks at visibility only, so the drag mode has to be tested here for the
        // alt case.
        if (!part || !part->IsVisible() || part->GetDragMode() == 0)
            continue;
        // A middle part is measured from its centre: at x 110 on a region from 100 to 300 it is 90
        // away, so another element's marker 10 pixels away wins. On a tie the earlier element in
        // sort order stays.
        const int distance = std::abs(p.x - part->GetPixel());
        if (!best.part || distance < best.distance)
            best = {part, distance};
    }
    return best;
}

void CPlotModel::LayoutElements()
{
    if (IsUpdating()) {
        m_elementsPending = true;
        return;
    }
    ++m_passes.elements;
    for (auto& e : m_elements)
        e->UpdateLayout();
    // When EndUpdate runs a pending pass, the closing redraw request is left to EndUpdate.
    const bool was = m_elementsPending;
    m_elementsPending = false;
    if (!was)
        RequestRedraw(kRedrawFull);
}

// ---- labels ----

void CPlotModel::AddTimeLabel(int32_t frame, const wxString& text)
{
    // The pixel is worked out at once, even inside an update; no redraw is asked for here.
    m_timeLabels.push_back({frame, text, m_geometry.FrameToPixel(frame)});
}

void CPlotModel::AddAmplitudeLabels(float value, const wxString& text)
{
    for (int c = 0; c < m_geometry.GetChannelCount(); ++c)
        m_ampLabels.push_back({c, value, text, m_geometry.AmplitudeToPixel(c, value)});
}

void CPlotModel::LayoutTimeLabels()
{
    if (IsUpdating()) {
        m_timeLabelsPending = true;
        return;
    }
    ++m_passes.timeLabels;
    for (auto& label : m_timeLabels)
        label.pixel = m_geometry.FrameToPixel(label.frame);
    const bool was = m_timeLabelsPending;
    m_timeLabelsPending = false;
    if (!was)
        RequestRedraw(kRedrawFull);
}

void CPlotModel::LayoutAmplitudeLabels()
{
    if (IsUpdating()) {
        m_ampLabelsPending = true;
        return;
    }
    ++m_passes.ampLabels;
    for (auto& label : m_ampLabels)
        label.pixel = m_geometry.AmplitudeToPixel(label.channel, label.value);
    const bool was = m_ampLabelsPending;
    m_ampLabelsPending = false;
    if (!was)
        RequestRedraw(kRedrawFull);
}

// ---- flags ----

void CPlotModel::SetElementsVisible(bool visible)
{
    if (visible == m_elementsVisible)
        return;
    m_elementsVisible = visible;
    RequestRedraw(kRedrawFull);
}

void CPlotModel::SetHoverLineEnabled(bool enabled)
{
    if (enabled == m_hoverLineEnabled)
        return;
    m_hoverLineEnabled = enabled;
    RequestRedraw(kRedrawFull);
}

void CPlotModel::SetHoverLineHeld(bool held)
{
    m_hoverLineHeld = held;
    if (!held)
        RequestRedraw(kRedrawFull);
}

void CPlotModel::SetSelectionEnabled(bool enabled)
{
    if (enabled == m_selectionEnabled)
        return;
    m_selectionEnabled = enabled;
    RequestRedraw(kRedrawFull);
}

// ---- view ----

void CPlotModel::OnWidthChanged()
{
    // The order matters: frames per pixel divides by the new rectangle width, and the passes read
    // both rectangles and view. Amplitude labels depend on the vertical layout alone and are left
    // out.
    m_geometry.LayoutChannels();
    m_geometry.UpdateFramesPerPixel();
    LayoutCurves();
    LayoutElements();
    LayoutTimeLabels();
}

void CPlotModel::OnHeightChanged()
{
    // Elements and time labels store only x pixels, so a new height leaves them valid.
    m_geometry.LayoutChannels();
    LayoutCurves();
    LayoutAmplitudeLabels();
}

void CPlotModel::SetVisibleRange(SGraphRange range)
{
    if (range == m_geometry.GetView())
        return;
    m_geometry.SetView(range);
    OnWidthChanged();
}

void CPlotModel::SetAmplitudeRange(float low, float high)
{
    if (low == m_geometry.GetAmpMin() && high == m_geometry.GetAmpMax())
        return;
    m_geometry.SetAmplitudeRange(low, high);
    m_geometry.LayoutChannels();
    LayoutCurves();
    LayoutAmplitudeLabels();
}

void CPlotModel::SetClientSize(int width, int height)
{
    // Compared before the geometry takes the new size. When both change the curves are laid out
    // twice, except inside an update, where the pending flag joins the two passes.
    const bool heightChanged = height != m_geometry.GetHeight();
    const bool widthChanged = width != m_geometry.GetWidth();
    m_geometry.SetClientSize(width, height);
    if (heightChanged)
        OnHeightChanged();
    if (widthChanged)
        OnWidthChanged();
}

void CPlotModel::EndUpdate()
{
    // The inner ends of nested updates stop here; only the outermost one runs the passes.
    if (--m_updateCount > 0)
        return;
    // Brings the count back to 0 after an unmatched call, which would otherwise leave it at -1.
    m_updateCount = 0;
    if (m_curvesPending)
        LayoutCurves();
    if (m_elementsPending)
        LayoutElements();
    if (m_timeLabelsPending)
        LayoutTimeLabels();
    if (m_ampLabelsPending)
        LayoutAmplitudeLabels();
    RequestRedraw(kRedrawFull);
}

// ---- redraw ----

void CPlotModel::RequestRedraw(int level)
{
    // The request can be dropped because EndUpdate asks for a full redraw.
    if (IsUpdating())
        return;
    // An already invalid window is not invalidated again unless the level rises.
    if (m_redrawPending && level <= m_redrawLevel)
        return;
    m_redrawPending = true;
    m_redrawLevel = level;
    if (m_surface)
        m_surface->Invalidate();
}

int CPlotModel::TakeRedraw()
{
    // A paint that was not requested here, such as one for an uncovered window, is a full one.
    const int level = m_redrawPending ? m_redrawLevel : kRedrawFull;
    m_redrawPending = false;
    m_redrawLevel = kRedrawFull;
    // Remembers the x this paint shows; SetPlayPosition and OnPlayPosition compare with it to skip
    // needless work.
    if (m_playCursorOn)
        m_paintedPlayX = m_playX;
    return level;
}

// ---- recording and play ----

void CPlotModel::SetRecordingState(int state, int note)
{
    const bool changed = state != m_recordingState || note != m_recordingNote;
    m_recordingState = state;
    m_recordingNote = note;
    if (changed)
        RequestRedraw(kRedrawFull);
}

bool CPlotModel::SetPlayPosition(int32_t frame)
{
    if (m_empty || !m_playCursorOn)
        return false;
    const SGraphRange view = m_geometry.GetView();
    // The last frame is exclusive here: a view of 0 to 100 shows no cursor at frame 100.
    m_playX = frame < view.first || frame >= view.last ? kNoCursor : m_geometry.FrameToPixel(frame);
    // Holds back a new post while one is under way. The position is not lost, as m_playX is
    // already stored and OnPlayPosition reads it from there.
    if (m_playX == m_paintedPlayX || m_postedCount != m_handledCount)
        return false;
    ++m_postedCount;
    if (m_surface)
        m_surface->PostPlayPosition();
    return true;
}

bool CPlotModel::OnPlayPosition()
{
    if (!m_playCursorOn)
        return false;
    // Counted even when nothing needs drawing, or SetPlayPosition would go on waiting for this
    // message and post no more.
    ++m_handledCount;
    if (m_playX == m_paintedPlayX)
        return false;
    RequestRedraw(kRedrawCursor);
    return true;
}

bool CPlotModel::ShowPlayCursor(bool on)
{
    if (on == m_playCursorOn)
        return false;
    m_playCursorOn = on;
    // The drawn x stays: it is what the window shows until its next paint.
    m_playX = kNoCursor;
    if (on)
        return false;
    // Forgets a message still under way. OnPlayPosition returns before counting while the cursor
    // is off, so the counters stay equal.
    m_postedCount = m_handledCount = 0;
    return true;
}

// ---- help ----

int CPlotModel::GetHelpArea(int x, int y, int& referenceY) const
{
    referenceY = m_geometry.GetRect(0).y;
    if (m_curves.empty())
        return kHelpNone;
    const SHitPoint p{x, y, m_geometry.ChannelAt(x, y)};
    const SHandleHit hit = FindHandle(p, false);
    if (hit.part) {
        const CElementPart& part = *hit.part;
        const int type = part.GetElement()->GetType();
        if (part.GetDragMode() == 2)
            return kHelpOther;
        if (part.GetIndex() == 0) {
            // The stem top replaces the row top even for types without help of their own, which
            // fall through to the last line and are judged against it.
            referenceY = part.GetStemTop();
            if (type == 8 || type == 9)
                return kHelpStartMarker;
            if (type == 10)
                return kHelpLoopMarker;
        } else if (part.GetIndex() == 1) {
            if (type == 10)
                return kHelpLoopRegion;
        } else {
            referenceY = part.GetStemTop();
            return kHelpStopMarker;
        }
    }
    // With a reference of 60, y 40 gives no help and y 60 the waveform's.
    return y < referenceY ? kHelpNone : kHelpWaveform;
}

}  // namespace Plot
