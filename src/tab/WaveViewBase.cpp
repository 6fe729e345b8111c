/*
 * Keeps up to two waveform graphs, their axis panels and the file name text in step with the
 * project's focused stroke. A derived page loads its layout and calls CreateControls, which fills
 * the member pointers that the other methods use. Opening a project gives each graph in use its
 * view state, OnSync updates the text and scroll controls, and losing the focus or closing the
 * project clears the graphs.
 */
#include "src/tab/WaveViewBase.h"

#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "kivo/widget/ui/StaticText.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "src/framework/TextHelpers.h"
#include "src/panel/graph/AxisPanels.h"
#include "src/panel/graph/PnlWaveGraph.h"
#include "src/tab/logic/TimeText.h"
#include "widgets/Placeholder.h"

CWaveViewBase::CWaveViewBase(int tabId, const wxString& title, int graphCount)
    : CTabBase(tabId, title), m_graphCount(graphCount)
{
}

bool CWaveViewBase::Create(wxWindow* parent, wxWindowID, const wxPoint&, const wxSize&, long)
{
    m_layoutParent = parent;
    // The native window comes with the derived page's layout, loaded with the parent.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    return true;
}

// The layout must already be loaded, since the children are looked up by name. FindControl
// supplies a placeholder for a missing one, which is why the graphs are used below without a null
// test.
void CWaveViewBase::CreateControls()
{
    m_graph = Widgets::FindControl<CPnlWaveGraph>(this, wxS("ID_PANEL_WAVEGRAPH"), wxS("CPnlWaveGraph"));
    m_graph2 = Widgets::FindControl<CPnlWaveGraph>(this, wxS("ID_PANEL_WAVEGRAPH2"), wxS("CPnlWaveGraph"));
    m_xAxis = Widgets::FindControl<CPnlGraphXAxisManager>(this, wxS("ID_PANEL_XAXISMANAGER"), wxS("CPnlGraphXAxisManager"));
    m_yAxis = Widgets::FindControl<CPnlGraphYAxisManager>(this, wxS("ID_PANEL_YAXISMANAGER"), wxS("CPnlGraphYAxisManager"));
    m_currentFile = Widgets::FindControl<Kivo::Widget::CStaticText>(this, wxS("wxID_STATIC_CURRENT_FILE"), wxS("CStaticText"));
    m_graph->AttachXControls(m_xAxis);
    m_graph->AttachYControls(m_yAxis);
    m_graph->SetGraphIndex(0);
    m_graph2->SetGraphIndex(1);
}

void CWaveViewBase::ApplyViewState(CPnlWaveGraph* graph, int graphIndex)
{
    if (!graph)
        return;
    // The derived page fills the state for this graph index. The pending anchor is applied last,
    // so that it works on the new view and not on the previous one.
    GraphViewState state;
    GetCurveStyle(state, graphIndex);
    graph->SetViewState(state);
    graph->View().ApplyPendingAnchor();
}

void CWaveViewBase::ClearGraphs()
{
    if (m_graph)
        m_graph->ClearStroke();
    if (m_graph2)
        m_graph2->ClearStroke();
}

void CWaveViewBase::OnProjectOpen(Project::CProject& project)
{
    CTabBase::OnProjectOpen(project);
    ApplyViewState(m_graph, 0);
    // The second graph gets a view only on pages built with a graph count of 2, although
    // CreateControls looks it up on every page.
    if (m_graphCount == 2)
        ApplyViewState(m_graph2, 1);
}

void CWaveViewBase::OnProjectClose(Project::CProject& project)
{
    // Reverse order of OnProjectOpen: the graphs let go of their strokes before the base class
    // handles the closing.
    ClearGraphs();
    CTabBase::OnProjectClose(project);
}

void CWaveViewBase::OnSync(Project::CProject& project, const Project::CSyncInfo& info)
{
    CTabBase::OnSync(project, info);
    if (project.IsFocusValid()) {
        const Project::CStroke* stroke = project.GetFocusStroke();
        // The name is looked up again only when the focus moved to another stroke or everything is
        // being synchronised, not on every parameter change.
        if (stroke && m_currentFile && (info.IsFocusChanged(Project::kFocusStrokeID) || info.IsAllLevel())) {
            const int32_t fileId = static_cast<int32_t>(stroke->GetParam(Project::kStrokeFileID).GetNumber());
            // A file id the project does not know leaves the previous text in place.
            if (const Project::CMediaFile* media = project.GetMediaFile(fileId)) {
                const wxString text = ShortenPath(media->GetFullName());
                // Setting an equal label is skipped, which spares a needless repaint.
                if (text != m_currentFile->GetLabel())
                    m_currentFile->SetLabel(text);
            }
        }
        if (m_graph) {
            m_graph->ShowScrollBar(true);
            m_graph->ShowYSlider(true);
        }
        return;
    }
    // Reached only without a valid focus: the page falls back to its empty look, with the scroll
    // bar and slider hidden.
    if (m_currentFile)
        m_currentFile->SetLabel(wxString::FromUTF8(kNoAudioFileText));
    ClearGraphs();
    if (m_graph) {
        m_graph->ShowScrollBar(false);
        m_graph->ShowYSlider(false);
    }
    DropStroke();
}

NAudio::IRealTimeNotify* CWaveViewBase::GetRealTimeNotify() { return m_graph; }

void CWaveViewBase::ShowAxisManager(int which, bool show)
{
    if (which == 0 && m_yAxis)
        m_yAxis->Show(show);
    else if (which == 1 && m_xAxis)
        m_xAxis->Show(show);
}

wxString CWaveViewBase::FormatTime(double seconds) { return wxString::FromUTF8(TabLogic::FormatTime(seconds)); }

bool CWaveViewBase::ParseTime(const wxString& text, double& seconds)
{
    // The parser works on UTF-8 bytes, so the text is converted first.
    return TabLogic::ParseTime(std::string(text.utf8_str()), seconds);
}
