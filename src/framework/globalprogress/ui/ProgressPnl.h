#pragma once
// The progress panel at the bottom of the main frame: cancel button, gauge, status text and
// connection text, built from the layout "ID_DIALOG_PROGRESS". In capture mode it handles
// the mouse itself so that the cancel button works while the pointer is grabbed.
// GUI thread only.

#include "src/framework/globalprogress/ProgressPanel.h"
#include "widgets/PnlCustomBase.h"

class wxButton;
class wxGauge;
class wxStaticText;

class CProgressPnl : public Widgets::CPnlCustomBase, public Progress::IProgressPanel {
public:
    CProgressPnl() = default;
    ~CProgressPnl() override;

    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL) override;
    // Loads "ID_DIALOG_PROGRESS" into the panel as a child of parent and binds the controls;
    // a missing document or control gives hidden placeholders.
    void CreateControls(wxWindow* parent);

    void EnableCancel(bool enable) override;
    void SetText(const wxString& text) override;
    void SetConnectedText(const wxString& text) override;
    void SetGauge(int percent) override;
    // Sets the gauge, yields when the yield flag is on, answers the cancelled flag.
    bool SetProgress(int percent);
    void SetYield(bool yield) override { m_yield = yield; }
    bool IsYield() const override { return m_yield; }
    void RequestCancel() override;
    bool IsCancelled() const override { return m_cancelled; }
    void SetMouseCapture(bool capture) override;
    bool IsCaptureMode() const { return m_captureMode; }
    void ShowPanel(bool show) override;

    wxButton* GetCancelButton() const { return m_cancelButton; }
    wxStaticText* GetStatusText() const { return m_statusText; }
    wxStaticText* GetConnectedText() const { return m_connectedText; }
    wxGauge* GetGauge() const { return m_gauge; }

    // The layout width of the connection text plus this becomes its size.
    static constexpr int kConnectedExtraWidth = 40;

private:
    void OnCancel(wxCommandEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    bool IsInsideCancel(const wxPoint& point) const;

    wxButton* m_cancelButton = nullptr;
    wxStaticText* m_statusText = nullptr;
    wxStaticText* m_connectedText = nullptr;
    wxGauge* m_gauge = nullptr;
    bool m_captureMode = false;
    bool m_cancelled = false;
    bool m_yield = false;

    wxDECLARE_DYNAMIC_CLASS(CProgressPnl);
    wxDECLARE_EVENT_TABLE();
};
