#pragma once
// Between the one-page editor and its waveform graph: turns project changes into graph
// content (ranges, markers, curves, the view) and graph events into selection, zoom and
// marker edits. The page implements IGraphHandler; the graph is reached only through
// IWaveGraph. Works on the current project. GUI thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "src/panel/graph/core/GraphEventData.h"
#include "src/tab/simple/logic/WaveGraphOps.h"

namespace NAudio {
class CAData;
class CAStroke;
class CAThumbStroke;
class CThumbStrokeBuilder;
}  // namespace NAudio
namespace Project {
class CProject;
class CStroke;
class CSyncInfo;
}  // namespace Project

namespace TabSimple {

class IGraphHandler {
public:
    virtual IWaveGraph* GraphHandler_GetGraph() = 0;
    // The shared rendering of the media file the page shows; empty when none.
    virtual const std::shared_ptr<NAudio::CAData>& GraphHandler_GetStroke() = 0;
    virtual bool GraphHandler_HasStroke() = 0;
    virtual bool GraphHandler_IsPlaying() = 0;
    // Builds and shows the graph's context menu for a position in frames.
    virtual void OnGraphContextMenu(double position) = 0;
    // A marker drag of the focused stroke ended.
    virtual void GraphHandler_MarkerUpdated() = 0;
    virtual void GraphHandler_ToggleStroke(int32_t strokeId) = 0;
    // The page's current loop cross-fade percent, which a marker drag writes.
    virtual int GraphHandler_GetLoopXFadePercent() = 0;
    virtual ~IGraphHandler() = default;
};

// Bits of the visible-marker set.
enum : uint32_t { kVisibleStart = 2, kVisibleStop = 4, kVisibleLoopStart = 8 };
// Curves to rebuild.
enum : uint32_t { kDirtyMain = 1, kDirtyEnvelope = 2, kDirtyLayout = 4 };
// The plot layer of the level envelope's curve.
inline constexpr int kEnvelopeLayer = 5;

// Frames kept between the start marker and the loop start while dragging either.
inline constexpr int32_t kMarkerGap = 92;

struct SStrokeSpan {
    int32_t strokeId = 0;
    int32_t start = 0;
    int32_t end = 0;
    bool operator==(const SStrokeSpan&) const = default;
};

// Enabling of the graph context menu's marker and sample entries at a position.
struct SGraphMenuState {
    bool setStart = false;
    bool setLoopBegin = false;
    bool setStop = false;
    bool enableSample = false;
};
SGraphMenuState GraphMenuStateAt(const Project::CStroke& focused, double position);

class CGraphHandler {
public:
    explicit CGraphHandler(IGraphHandler& handler);
    ~CGraphHandler();
    CGraphHandler(const CGraphHandler&) = delete;
    CGraphHandler& operator=(const CGraphHandler&) = delete;

    static bool IsGraphChange(const Project::CSyncInfo& info);
    void Update(Project::CStroke* focused, const Project::CSyncInfo& info);
    void Clear();
    void ResetDragState();

    void OnCurveEvent(const Plot::SCurveEventData& event);
    void OnMarkerEvent(const Plot::SMarkerEventData& event);
    void OnMouseEvent(const Plot::SMouseEventData& event);
    // Key "M" down or up; true when handled.
    bool OnMagnifyKey(bool down, int32_t modifiers);

    void ZoomIn(double factor);
    void ZoomOut(double factor);
    void ZoomInAt(double factor, int32_t frame);
    void ZoomOutAt(double factor, int32_t frame);
    void ZoomToRange(SGraphRange range);
    void ZoomAll();
    void ZoomSample();
    void ZoomStart();
    void ZoomLoop();
    void PanZoom(SGraphRange range, int32_t anchor, int32_t offset, int32_t verticalDistance, bool end);

    void SetVerticalZoom(double magnification);
    void ResetVerticalZoom();
    void StepVerticalZoom(double step);
    void SetRecordMode(int mode, int value);

    void DrawMarkers(const Project::CStroke& stroke, bool dragging);
    void RefreshView();
    void UpdateVisibleMarkers(const Project::CStroke& stroke, SGraphRange visible);
    void UpdateCurves();
    void EnsureFocusVisible();
    bool GetMarkerRange(const Project::CStroke& stroke, SGraphRange& range) const;
    // focusMode: given to the project's stroke focus (0 keeps the selection rules, 1 focus only).
    void SelectAt(int32_t frame, int32_t modifiers, int focusMode);

    // State, for the page and tests.
    uint32_t GetVisibleMarkers() const { return m_visibleMarkers; }
    int32_t GetVisibleWidth() const { return m_visibleWidth; }
    double GetVerticalFactor() const { return m_verticalFactor; }
    double GetVerticalLevel() const { return m_verticalLevel; }
    bool IsLevelEnvelope() const { return m_levelEnvelope; }
    bool IsCloseZoom() const { return m_closeZoom; }
    uint32_t GetDirty() const { return m_dirty; }
    bool IsMarkerDrag() const { return m_markerDrag; }
    bool IsMarkerDragEnded() const { return m_markerDragEnded; }
    bool IsCurveDrag() const { return m_curveDrag; }
    bool IsMagnifierOn() const { return m_magnifierOn; }
    // The level envelope is being built on a worker; the graph gets it when it arrives.
    bool IsEnvelopePending() const;
    const std::vector<SStrokeSpan>& GetStrokeList() const { return m_strokeList; }

    // The factor a vertical zoom level gives: 1 / (1 + 7 L / 100)^3, L clamped to 0..100.
    static double FactorOfLevel(double level);

private:
    void Hold();
    void Release();
    void DrawRanges(const Project::CProject& project, int32_t focusedId);
    void ApplyVerticalLevel();
    static bool BuildsEnvelopeAside(const NAudio::CAStroke& audio);
    // False when no worker could take the build.
    bool RequestEnvelope(const NAudio::CAStroke& audio, double loopStart, const GraphCurveSpec& spec, double shownRate);
    void ShowEnvelope(std::shared_ptr<NAudio::CAThumbStroke> envelope, GraphCurveSpec spec, double shownRate);
    void MarkerMove(const Plot::SMarkerEventData& event);
    std::shared_ptr<NAudio::CAData> Shown() const;
    Project::CProject* ValidFocusProject() const;

    uint32_t m_visibleMarkers = 0;
    int32_t m_visibleWidth = 0;
    IGraphHandler& m_handler;
    IWaveGraph* m_graph;
    double m_verticalFactor = 1.0;
    double m_verticalLevel = 0.0;
    bool m_levelEnvelope = false;
    bool m_closeZoom = false;
    int32_t m_batchCount = 0;
    uint32_t m_dirty = 0;
    bool m_markerDrag = false;
    bool m_markerDragEnded = false;
    bool m_dragWrote = false;  // a move of the running drag wrote the stroke
    bool m_curveDrag = false;
    std::shared_ptr<NAudio::CAData> m_envelope;
    SGraphRange m_magnifierRange;
    bool m_magnifierOn = false;
    std::vector<SStrokeSpan> m_strokeList;
    // Last: destroyed first, so no result arrives at a handler partly gone.
    std::unique_ptr<NAudio::CThumbStrokeBuilder> m_envelopeBuilder;
};

}  // namespace TabSimple
