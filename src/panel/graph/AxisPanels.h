#pragma once
// The two panels that carry a waveform graph's axis controls. They only load their layout;
// the graph they are attached to finds, binds and updates their controls. GUI thread.
#include "widgets/PnlCustomBase.h"

class CPnlGraphXAxisManager : public Widgets::CPnlCustomBase {
public:
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;

private:
    void OnSize(wxSizeEvent& event);

    wxDECLARE_DYNAMIC_CLASS(CPnlGraphXAxisManager);
    wxDECLARE_EVENT_TABLE();
};

class CPnlGraphYAxisManager : public Widgets::CPnlCustomBase {
public:
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;

private:
    wxDECLARE_DYNAMIC_CLASS(CPnlGraphYAxisManager);
};
