#pragma once
// The key-geometry view of the engine that every keyboard panel inherits: the panel's own
// geometry over the engine's key table, answering on the engine's active layout. The zone
// map, the note graph and the import page line their columns up with it. GUI thread only.
#include <memory>
#include <vector>

#include "keyboard/KeyGeometry.h"

class wxBrush;
class wxDC;
class wxPen;

namespace Kbd {

class CEngine;
class CZoneLayout;

class CKeyboardPanelBase {
public:
    explicit CKeyboardPanelBase(CEngine& engine);
    ~CKeyboardPanelBase();
    CKeyboardPanelBase(const CKeyboardPanelBase&) = delete;
    CKeyboardPanelBase& operator=(const CKeyboardPanelBase&) = delete;

    CEngine& GetEngine() const { return m_engine; }
    CKeyGeometry& GetGeometry() const { return *m_geometry; }

    // Toolkit brush and pen of a key in the active layout (keyboard_ui).
    wxBrush GetKey(int key) const;
    wxPen GetKeyPen(int key) const;
    // Only when there is a highlight key (keyboard_ui).
    wxBrush GetHighlightKeyBrush() const;
    // Paints the active layout (keyboard_ui).
    void Draw(wxDC& dc, int width, int height);

    int GetKeyLeft(int key) const;
    int GetKeyRight(int key) const;
    int GetKeyCenterX(int key) const;
    int GetLowNote() const;
    int GetHighNote() const;
    int GetHighlightKey() const;
    bool GetKeyAt(SPoint point, int& key) const { return m_geometry->KeyAt(point, 0, key); }
    bool GetKeyNear(SPoint point, int& key) const { return m_geometry->KeyAt(point, 1, key); }
    bool IsOnKeyMarker(SPoint point) const { return m_geometry->IsOnKeyMarker(point); }
    int GetZoneBarHeight() const { return m_geometry->GetMetrics().zoneBarHeight; }
    bool GetFocusFrameTop(SPoint point, int& y) const;
    int GetBorderAt(SPoint point) const;
    int GetStrokeAt(SPoint point) const;
    int GetStrokePartAt(SPoint point) const;
    bool IsOnFocusZoneHeader(SPoint point) const;
    bool IsOnZoneHeader(SPoint point) const;
    void GetZonesInRect(const SRect& rect, std::vector<int>& keys) const;
    void GetStrokesInRect(const SRect& rect, std::vector<int>& indices) const;

    bool FitToWidth(SSize available, SKeyMetrics& metrics, SSize& panelSize) const
    {
        return m_geometry->FitToWidth(available, metrics, panelSize);
    }
    // Applies the metrics and invalidates every panel.
    void ApplyMetrics(const SKeyMetrics& metrics);

    void SetHoverBorder(int side) { m_geometry->SetHoverBorder(side); }
    void SetHoverKey(int key) { m_geometry->SetHoverKey(key); }
    void SetMarkKey(int key) { m_geometry->SetMarkKey(key); }
    void SetHoverStroke(int button, bool onIndicator) { m_geometry->SetHoverStroke(button, onIndicator); }
    void SetRubberBand(bool shown, const SRect& rect) { m_geometry->SetRubberBand(shown, rect); }
    void SetModifierMark(int kind, SPoint point) { m_geometry->SetModifierMark(kind, point); }
    void SetStyleFlag(bool flag) { m_geometry->SetStyleFlag(flag); }

private:
    const CZoneLayout& Layout() const;

    CEngine& m_engine;
    std::unique_ptr<CKeyGeometry> m_geometry;
};

}  // namespace Kbd
