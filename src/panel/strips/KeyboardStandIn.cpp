/*
 * Works out key edges, brushes and hit tests by arithmetic from the first key, its x, the key
 * width and the gap, with maps of single keys that take precedence over the computed values.
 * FitToWidth changes nothing in the object: it proposes metrics, and the caller hands them to
 * ApplyMetrics to make the edges follow. The window class paints from the same edges.
 */
#include "src/panel/strips/KeyboardStandIn.h"

#include <algorithm>

#include <wx/dcbuffer.h>

#include "src/framework/NoteNames.h"

namespace Kbd {

void InitKeyMetrics(SKeyMetrics& metrics)
{
    metrics.m_values = {34, 20, 11, 64, 36, 14, 10};
}

CKeyboardPanelBase::CKeyboardPanelBase()
{
    InitKeyMetrics(m_metrics);
}

int CKeyboardPanelBase::GetKeyLeft(int key) const
{
    const auto it = m_edges.find(key);
    if (it != m_edges.end())
        return it->second.first;
    // With the initial low key 36, width 12 and gap 0, key 40 starts at 0 + 4 * 12 = 48 and ends
    // at 60.
    return m_x0 + (key - m_low) * (m_keyWidth + m_gap);
}

int CKeyboardPanelBase::GetKeyRight(int key) const
{
    const auto it = m_edges.find(key);
    if (it != m_edges.end())
        return it->second.second;
    return GetKeyLeft(key) + m_keyWidth;
}

const wxBrush& CKeyboardPanelBase::GetKey(int key) const
{
    const auto it = m_brushes.find(key);
    return it == m_brushes.end() ? *wxLIGHT_GREY_BRUSH : it->second;
}

bool CKeyboardPanelBase::GetKeyAt(const wxPoint& point, int& key) const
{
    // Left edge included, right edge excluded, so with no gap a shared x belongs to the right-hand
    // key. The y is ignored, and key stays untouched when the answer is false.
    for (int k = m_low; k <= m_high; ++k) {
        if (point.x >= GetKeyLeft(k) && point.x < GetKeyRight(k)) {
            key = k;
            return true;
        }
    }
    return false;
}

bool CKeyboardPanelBase::FitToWidth(const wxSize& available, SKeyMetrics& metrics, wxSize& size) const
{
    // At least 1, so a reversed range cannot divide by zero. For 61 keys, 740 pixels give 740 / 61
    // = 12 per key.
    const int keys = std::max(1, m_high - m_low + 1);
    metrics = m_metrics;
    metrics.m_values[0] = std::max(2, available.x / keys);
    size = wxSize(available.x, std::max(available.y, 1));
    return metrics != m_metrics;
}

void CKeyboardPanelBase::ApplyMetrics(const SKeyMetrics& metrics)
{
    m_metrics = metrics;
    m_keyWidth = metrics.m_values[0];
}

void CKeyboardPanelBase::SetUniformLayout(int low, int high, int x0, int keyWidth, int gap)
{
    m_low = low;
    m_high = high;
    m_x0 = x0;
    m_keyWidth = keyWidth;
    m_gap = gap;
    m_metrics.m_values[0] = keyWidth;
}

}  // namespace Kbd

wxIMPLEMENT_DYNAMIC_CLASS(CPnlKeyboard, Widgets::CPnlCustomBase);

// clang-format off
wxBEGIN_EVENT_TABLE(CPnlKeyboard, Widgets::CPnlCustomBase)
    EVT_PAINT(CPnlKeyboard::OnPaint)
    EVT_SIZE(CPnlKeyboard::OnSize)
wxEND_EVENT_TABLE()
// clang-format on

bool CPnlKeyboard::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style | wxFULL_REPAINT_ON_RESIZE, "keyboard"))
        return false;
    // wxAutoBufferedPaintDC in OnPaint requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    return true;
}

void CPnlKeyboard::OnSize(wxSizeEvent& event)
{
    Refresh();
    event.Skip();
}

void CPnlKeyboard::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    const int h = GetClientSize().y;
    dc.SetPen(*wxGREY_PEN);
    for (int key = GetLowNote(); key <= GetHighNote(); ++key) {
        dc.SetBrush(IsWhiteKey(key) ? *wxWHITE_BRUSH : *wxBLACK_BRUSH);
        dc.DrawRectangle(GetKeyLeft(key), 0, GetKeyRight(key) - GetKeyLeft(key), h);
    }
}
