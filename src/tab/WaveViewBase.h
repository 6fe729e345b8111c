#pragma once
// The base of the pages that show the focused sample as a waveform: one or two graphs with
// their time and amplitude axis panels and the text naming the sample's audio file, kept in
// step with the project's focus. Each page gives its own graph view (GetCurveStyle).
// GUI thread only.

#include <string>

#include "src/tab/TabBase.h"

class CPnlWaveGraph;
class CPnlGraphXAxisManager;
class CPnlGraphYAxisManager;
struct GraphViewState;

namespace Kivo::Widget {
class CStaticText;
}

class CWaveViewBase : public CTabBase {
public:
    static constexpr const char* kNoAudioFileText = "No Audio File Opened";

    CWaveViewBase(int tabId, const wxString& title, int graphCount);

    // Gives the page its parent; the derived page loads its layout and then calls
    // CreateControls.
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) override;

    // The page's view of graph 0 or 1.
    virtual void GetCurveStyle(GraphViewState& state, int graphIndex) = 0;
    // The upper graph follows the play position.
    NAudio::IRealTimeNotify* GetRealTimeNotify() override;

    // Project::IView
    void OnSync(Project::CProject& project, const Project::CSyncInfo& info) override;
    void OnProjectOpen(Project::CProject& project) override;
    void OnProjectClose(Project::CProject& project) override;

    // which 0: the amplitude panel, 1: the time panel; any other value does nothing.
    void ShowAxisManager(int which, bool show);

    static wxString FormatTime(double seconds);
    // False when the text is not a finite number (the result is then left alone).
    static bool ParseTime(const wxString& text, double& seconds);

    int GetGraphCount() const { return m_graphCount; }
    CPnlWaveGraph* GetGraph() const { return m_graph; }
    CPnlWaveGraph* GetGraph2() const { return m_graph2; }
    CPnlGraphXAxisManager* GetXAxisManager() const { return m_xAxis; }
    CPnlGraphYAxisManager* GetYAxisManager() const { return m_yAxis; }
    Kivo::Widget::CStaticText* GetCurrentFileText() const { return m_currentFile; }

protected:
    // Finds the five children by layout name (placeholders where missing), attaches the axis
    // panels to the upper graph and numbers the graphs 0 and 1.
    void CreateControls();

    CPnlWaveGraph* m_graph = nullptr;
    CPnlWaveGraph* m_graph2 = nullptr;
    CPnlGraphXAxisManager* m_xAxis = nullptr;
    CPnlGraphYAxisManager* m_yAxis = nullptr;
    Kivo::Widget::CStaticText* m_currentFile = nullptr;
    // The parent given to Create, for the layout the derived page loads.
    wxWindow* m_layoutParent = nullptr;

private:
    void ApplyViewState(CPnlWaveGraph* graph, int graphIndex);
    void ClearGraphs();

    int m_graphCount;
};
