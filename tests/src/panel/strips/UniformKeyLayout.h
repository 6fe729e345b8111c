#pragma once
// A key layout with uniform keys for the strips' tests and benchmark: every key of the range
// equally wide, side by side from an origin with an optional gap, whatever its colour; single
// keys can be given their own edges and brushes.
#include <map>
#include <utility>

#include <wx/brush.h>

#include "src/panel/strips/KeyLayout.h"

namespace VaskTest {

class CUniformKeyLayout : public Strip::IKeyLayout {
public:
    // Keys low..high, the first starting at x0, each keyWidth wide, gap pixels apart.
    void SetUniformLayout(int low, int high, int x0, int keyWidth, int gap = 0)
    {
        m_low = low;
        m_high = high;
        m_x0 = x0;
        m_keyWidth = keyWidth;
        m_gap = gap;
    }
    void SetKeyBrush(int key, const wxBrush& brush) { m_brushes[key] = brush; }
    // One key's own edges in place of the uniform ones.
    void SetKeyEdges(int key, int left, int right) { m_edges[key] = {left, right}; }

    int GetLowNote() const override { return m_low; }
    int GetHighNote() const override { return m_high; }
    int GetKeyLeft(int key) const override
    {
        const auto it = m_edges.find(key);
        return it != m_edges.end() ? it->second.first : m_x0 + (key - m_low) * (m_keyWidth + m_gap);
    }
    int GetKeyRight(int key) const override
    {
        const auto it = m_edges.find(key);
        return it != m_edges.end() ? it->second.second : GetKeyLeft(key) + m_keyWidth;
    }
    wxBrush GetKey(int key) const override
    {
        const auto it = m_brushes.find(key);
        return it == m_brushes.end() ? *wxLIGHT_GREY_BRUSH : it->second;
    }
    bool GetKeyAt(const wxPoint& point, int& key) const override
    {
        for (int k = m_low; k <= m_high; ++k) {
            if (point.x >= GetKeyLeft(k) && point.x < GetKeyRight(k)) {
                key = k;
                return true;
            }
        }
        return false;
    }

private:
    int m_low = 36;
    int m_high = 96;
    int m_x0 = 0;
    int m_keyWidth = 12;
    int m_gap = 0;
    std::map<int, wxBrush> m_brushes;
    std::map<int, std::pair<int, int>> m_edges;
};

}  // namespace VaskTest
