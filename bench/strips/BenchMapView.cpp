// Times the zone map's RefreshLevels and paint over 92 zones of 16 strokes each into a
// 1400 x 100 bitmap against the same number of plain wxDC rectangles and lines into the same
// bitmap, alternating rounds in one process. Peaks come from values cached per stroke, as
// the audio engine keeps them: nothing is scanned. The map sets its boxes and lines in a
// pixel buffer; the picture is checked against the toolkit's own calls first. Aim: at most
// 2x the plain draws, and under 20 ms each.
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "bench/BenchTiming.h"
#include "project/MediaFile.h"
#include "project/ParamIds.h"
#include "project/Project.h"
#include "project/Stroke.h"
#include "tests/src/panel/strips/UniformKeyLayout.h"
#include "src/panel/strips/PnlMapView.h"
#include "src/framework/Limits.h"
#include "widgets/Theme.h"

namespace {

constexpr int kZones = CLimits::kHighKey - CLimits::kLowKey + 1;
constexpr int kStrokesPerZone = CLimits::kMaxStrokesPerZone;
constexpr int kWidth = 1400;
constexpr int kHeight = 100;
constexpr int kRounds = 11;

// A zone on every key, 16 strokes each (velocity layers): the most strokes a project holds.
void Fill(Project::CProject& project, std::map<int, double>& peaks)
{
    using namespace Project;
    const int media = project.AddMediaFile(CMediaFile("/nonexistent/bench.wav", 48000));
    for (int z = 0; z < kZones; ++z) {
        for (int s = 0; s < kStrokesPerZone; ++s) {
            CStroke stroke;
            stroke.SetParam(kStrokeFileID, CParamValue::Int(media));
            stroke.SetParam(kStrokeIsEnabled, CParamValue::Flag(true));
            stroke.SetParam(kStrokeStrength, CParamValue::Int(s * 8));
            const int id = project.AddStrokeAndUpdate(CLimits::kLowKey + z, stroke, true);
            peaks[id] = 0.05 + 0.9 * double((z * 7 + s * 3) % 17) / 16.0;
        }
    }
}

// The same number of rectangles and lines the map draws, straight into the DC.
void PlainDraw(wxDC& dc, int strokes)
{
    dc.SetPen(*wxWHITE_PEN);
    dc.SetBrush(*wxWHITE_BRUSH);
    dc.DrawRectangle(0, 0, kWidth, kHeight);
    dc.SetPen(*wxGREY_PEN);
    for (int i = 0; i < 10; ++i)
        dc.DrawLine(40, 1 + i * 9, kWidth - 1, 1 + i * 9);
    for (int i = 0; i < strokes; ++i) {
        const int x = 40 + (i / kStrokesPerZone) * 14;
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxLIGHT_GREY_BRUSH);
        dc.DrawRectangle(x, 1, 14, kHeight - 2);
        dc.SetPen(*wxGREY_PEN);
        for (int g = 0; g < 6; ++g)
            dc.DrawLine(x, 10 + g * 14, x + 14, 10 + g * 14);
        dc.SetPen(*wxBLACK_PEN);
        dc.DrawLine(x, 30 + i % 40, x + 13, 30 + i % 40);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "bench_strips_map: no display\n");
        return 1;
    }
    {
        Project::CProject project;
        std::map<int, double> peaks;
        Fill(project, peaks);
        int strokes = 0;
        for (auto z = project.GetZoneBegin(); z != project.GetZoneEnd(); ++z)
            strokes += (**z).GetStrokeCount();

        VaskTest::CUniformKeyLayout keys;
        keys.SetUniformLayout(CLimits::kLowKey, CLimits::kHighKey, 40, (kWidth - 60) / kZones);
        wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "bench");
        CPnlMapView* view = new CPnlMapView;
        view->Create(frame, wxID_ANY, wxDefaultPosition, wxSize(kWidth, kHeight), 0);
        view->SetKeyLayout(&keys);
        view->SetProject(&project);
        view->SetPeakSource([&peaks](const Project::CStroke& stroke) { return peaks[stroke.GetId()]; });

        wxBitmap bitmap(kWidth, kHeight, 24);
        const auto refresh = [&] { return Bench::Time([&] { view->RefreshLevels(); }); };
        const auto paint = [&] {
            wxMemoryDC dc(bitmap);
            return Bench::Time([&] { view->Draw(dc, kWidth, kHeight); });
        };
        const auto both = [&] {
            wxMemoryDC dc(bitmap);
            return Bench::Time([&] {
                view->RefreshLevels();
                view->Draw(dc, kWidth, kHeight);
            });
        };
        const auto plain = [&] {
            wxMemoryDC dc(bitmap);
            return Bench::Time([&] { PlainDraw(dc, strokes); });
        };
        std::printf("zone map: %d zones, %d strokes, %d x %d\n", project.GetZoneCount(), strokes, kWidth, kHeight);
        // The buffered picture against the toolkit's own calls, both over the ground.
        const auto picture = [&](bool buffered) {
            wxBitmap b(kWidth, kHeight, 24);
            wxMemoryDC dc(b);
            dc.SetBackground(wxBrush(Widgets::CTheme::GetColour(1)));
            dc.Clear();
            view->SetBuffered(buffered);
            view->RefreshLevels();
            view->Draw(dc, kWidth, kHeight);
            dc.SelectObject(wxNullBitmap);
            return b.ConvertToImage();
        };
        const wxImage direct = picture(false);
        const wxImage buffered = picture(true);
        Bench::Check(view->GetLastDrawBuffered(), "the map is set in its pixel buffer");
        Bench::Check(std::equal(direct.GetData(), direct.GetData() + kWidth * kHeight * 3, buffered.GetData()),
                     "the buffered picture equals the toolkit's calls pixel for pixel");
        const Bench::SPaired levels = Bench::Alternate(refresh, plain, kRounds);
        Bench::Line("RefreshLevels", levels, "plain wxDC", 2.0, "ms", 1e3);
        const Bench::SPaired drawn = Bench::Alternate(paint, plain, kRounds);
        Bench::Line("paint", drawn, "plain wxDC", 2.0, "ms", 1e3);
        const Bench::SPaired whole = Bench::Alternate(both, plain, kRounds);
        Bench::Line("RefreshLevels + paint", whole, "plain wxDC", 2.0, "ms", 1e3);
        for (const auto& [what, r] : {std::pair{"RefreshLevels", &levels}, std::pair{"paint", &drawn}}) {
            const double ms = Bench::Stats(r->ours).median * 1e3;
            std::printf("%s: %.2f ms (aim < 20 ms): %s\n", what, ms, ms < 20 ? "met" : "NOT met");
        }
        frame->Destroy();
    }
    wxEntryCleanup();
    return 0;
}
