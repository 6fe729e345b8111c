/*
 * Answers a panel's geometry questions by joining the panel's own CKeyGeometry with the layout the
 * engine has active at the moment of the call. The layout is fetched afresh through Layout() each
 * time, so no result here outlasts a change of the active layout. Key edges come from the computed
 * outlines, and the note limits straight from the engine's key range. The geometry holds a
 * reference to its key range, and the panel one to the engine, so the engine has to outlive the
 * panel.
 */
#include "keyboard/KeyboardPanelBase.h"

#include "keyboard/Engine.h"

namespace Kbd {

CKeyboardPanelBase::CKeyboardPanelBase(CEngine& engine)
    : m_engine(engine), m_geometry(std::make_unique<CKeyGeometry>(engine.GetKeyRange()))
{
}

CKeyboardPanelBase::~CKeyboardPanelBase() = default;

const CZoneLayout& CKeyboardPanelBase::Layout() const { return m_engine.GetActiveLayout(); }

// Takes the bottom-left corner of the outline. The key must be 0 to 126: GetShape throws for -1.
int CKeyboardPanelBase::GetKeyLeft(int key) const { return m_geometry->GetShape(key).pt[3].x; }

int CKeyboardPanelBase::GetKeyRight(int key) const { return m_geometry->GetShape(key).pt[4].x; }

int CKeyboardPanelBase::GetKeyCenterX(int key) const
{
    const int left = GetKeyLeft(key);
    // Half the width is rounded down: edges 34 and 47 give 34 + 13 / 2 = 40.
    return left + (GetKeyRight(key) - left) / 2;
}

int CKeyboardPanelBase::GetLowNote() const { return m_engine.GetKeyRange().lowest; }

int CKeyboardPanelBase::GetHighNote() const { return m_engine.GetKeyRange().highest; }

int CKeyboardPanelBase::GetHighlightKey() const { return Layout().GetHighlightKey(); }

// The point is ignored; the answer depends on the active layout alone.
bool CKeyboardPanelBase::GetFocusFrameTop(SPoint, int& y) const { return m_geometry->GetFocusFrameTop(Layout(), y); }

int CKeyboardPanelBase::GetBorderAt(SPoint point) const { return m_geometry->GetBorderAt(Layout(), point); }

int CKeyboardPanelBase::GetStrokeAt(SPoint point) const { return m_geometry->GetStrokeAt(Layout(), point); }

int CKeyboardPanelBase::GetStrokePartAt(SPoint point) const { return m_geometry->GetStrokePartAt(Layout(), point); }

bool CKeyboardPanelBase::IsOnFocusZoneHeader(SPoint point) const
{
    return m_geometry->IsOnFocusZoneHeader(Layout(), point);
}

bool CKeyboardPanelBase::IsOnZoneHeader(SPoint point) const { return m_geometry->IsOnZoneHeader(Layout(), point); }

void CKeyboardPanelBase::GetZonesInRect(const SRect& rect, std::vector<int>& keys) const
{
    m_geometry->GetZonesInRect(rect, Layout(), keys);
}

void CKeyboardPanelBase::GetStrokesInRect(const SRect& rect, std::vector<int>& indices) const
{
    m_geometry->GetStrokesInRect(rect, Layout(), indices);
}

void CKeyboardPanelBase::ApplyMetrics(const SKeyMetrics& metrics)
{
    // The new metrics go in first, so that a repaint set off by the invalidation already finds
    // them.
    m_geometry->ApplyMetrics(metrics);
    m_engine.InvalidatePanels();
}

}  // namespace Kbd
