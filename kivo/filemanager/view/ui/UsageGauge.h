#pragma once
// Owner-drawn usage gauges: a bar (long layout) and a circle (compact layout) of the
// used, deleted and free shares of a partition. GUI thread.

#include <wx/dc.h>
#include <wx/panel.h>

namespace Kivo::FileManager::View {

class CUsageBase : public wxPanel {
public:
    CUsageBase() = default;
    CUsageBase(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    // Percentages; repaints without erasing.
    void SetValues(double free, double deleted, double used);
    double GetFree() const { return m_free; }
    double GetDeleted() const { return m_deleted; }
    double GetUsed() const { return m_used; }
    bool IsMerged() const { return m_merge; }
    void SetMerged(bool on) { m_merge = on; }
    void SetVivid(bool on) { m_vivid = on; }
    bool IsVivid() const { return m_vivid; }

    virtual void OnPaint(wxPaintEvent& event);
    // Draws the gauge at its size into dc (the paint handler's and the tests' way in).
    virtual void Draw(wxDC& dc, const wxSize& size) {}

protected:
    double m_free = 0;
    double m_deleted = 0;
    double m_used = 0;
    bool m_merge = true;
    bool m_vivid = false;

private:
    void OnPaintEvent(wxPaintEvent& event) { OnPaint(event); }
    void OnSize(wxSizeEvent& event);

    wxDECLARE_DYNAMIC_CLASS(CUsageBase);
    wxDECLARE_EVENT_TABLE();
};

class CUsageBar : public CUsageBase {
public:
    CUsageBar() = default;
    CUsageBar(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL)
        : CUsageBase(parent, id, pos, size, style)
    {
    }
    void OnPaint(wxPaintEvent& event) override;
    void Draw(wxDC& dc, const wxSize& size) override;
};

class CUsageCircle : public CUsageBase {
public:
    CUsageCircle() = default;
    CUsageCircle(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL)
        : CUsageBase(parent, id, pos, size, style)
    {
    }
    void OnPaint(wxPaintEvent& event) override;
    void Draw(wxDC& dc, const wxSize& size) override;
};

}  // namespace Kivo::FileManager::View
