#pragma once
// A waveform graph built from its layout in a frame, over a stroke of in-memory stereo
// media, with the manual clock, the theme and a host of scale 1.
#include <memory>

#include <wx/frame.h>

#include "audio/AStroke.h"
#include "kivo/app/ManualClock.h"
#include "src/panel/graph/AxisPanels.h"
#include "src/panel/graph/PnlWaveGraph.h"
#include "src/panel/graph/PnlWavePlot.h"
#include "tests/audio/FakeProject.h"
#include "tests/src/panel/graph/DrawFixture.h"
#include "tests/widgets/LayoutSupport.h"

namespace VaskTest {

class CGraphFixture : public CDrawFixture {
protected:
    CGraphFixture()
    {
        WidgetsTest::RegisterLayoutsOnce();
        m_graph->Create(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0);
        m_graph->SetSize(0, 0, 1000, 400);
        m_graph->Layout();
        m_media.Add("/media/test.wav", MakeSignal(20000, 2), 2, 44100.0);
        m_project.AddStroke(1, 20000);
        m_stroke = std::make_shared<NAudio::CAStroke>(m_project, 1);
    }
    ~CGraphFixture() override { m_frame->Destroy(); }

    CPnlWavePlot& Plot() { return *m_graph->GetPlot(); }

    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_useClock{m_clock};
    CMemoryMedia m_media;
    CFakeProject m_project;
    std::shared_ptr<NAudio::CAStroke> m_stroke;
    wxFrame* m_frame = new wxFrame(nullptr, wxID_ANY, wxS("graph"), wxDefaultPosition, wxSize(1200, 700));
    CPnlWaveGraph* m_graph = new CPnlWaveGraph;
};

}  // namespace VaskTest
