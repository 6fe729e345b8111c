// The waveform plot's paint at 1920 x 400 over a two-channel 10-minute sample (48 kHz, 28.8 M
// frames) with markers, a loop, a selection and a labelled range: the full redraw against a
// bare wxMemoryDC drawing the same polylines (the curves' point buffers) in the same run;
// the cursor-only redraw beside it; and 20 wheel notches of zoom (ZoomInAt 1.1 through the
// view model, the plot's layout and a paint) against one full redraw. The sample answers
// its reads from a formula, so the figures are of the plot, not of the file reader.
// Alternating rounds (median and spread). The cursor steps are under a pixel each (a paint with
// nothing asked copies the front image) or cross one (the old and new cursor columns only).
// Checks: both redraws draw the curve (one of its pens' colours in most columns of both images),
// the cursor steps change the image without a full redraw, and the 20 notches narrow the view by
// 1.1^20.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <functional>
#include <memory>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/log.h>

#include "bench/BenchTiming.h"
#include "audio/AData.h"
#include "kivo/app/ManualClock.h"
#include "src/framework/colour/ui/GuiColours.h"
#include "src/panel/graph/PnlWavePlot.h"
#include "src/panel/graph/TextMeasureDc.h"
#include "src/panel/graph/core/AxisLabels.h"
#include "src/panel/graph/core/GraphView.h"
#include "widgets/Theme.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kFrames = 48000 * 600;
constexpr int kWidth = 1920;
constexpr int kHeight = 400;

// Two channels of a slow beat under a fast sine; blocks answer with their envelope.
class CFormulaSource : public NAudio::CAData {
public:
    uint32_t Seek(int selector, int32_t frame) override
    {
        m_pos = frame;
        m_fraction = 0.0;
        return NAudio::ChannelMaskFromSelector(selector);
    }
    void EndRead() override {}
    int ReadAt(int selector, int32_t frame, float* out) override
    {
        Seek(selector, frame);
        return Read(1, out);
    }
    int Read(int32_t frames, float* out) override
    {
        for (int32_t i = 0; i < frames; ++i, ++m_pos) {
            *out++ = Envelope(m_pos) * float(std::sin(m_pos * 0.05));
            *out++ = Envelope(m_pos) * float(std::cos(m_pos * 0.05));
        }
        return NAudio::kReadOk;
    }
    int ReadBlock(double step, float* mins, float* maxs) override
    {
        m_fraction += step;
        const int32_t n = int32_t(m_fraction);
        m_fraction -= n;
        const float e = Envelope(m_pos);
        m_pos += n;
        mins[0] = mins[1] = -e;
        maxs[0] = maxs[1] = e;
        return NAudio::kReadOk;
    }
    int32_t GetBeginFrame() const override { return 0; }
    int32_t GetEndFrame() const override { return kFrames; }
    double GetSampleRate() const override { return 48000.0; }
    int GetChannelCount() const override { return 2; }
    int32_t GetCycleLength() const override { return 100; }
    float GetPeak() override { return 0.9f; }
    float GetPeakInRange(SFrameRange) override { return 0.9f; }
    int32_t ToFrame(double sourcePos) const override { return int32_t(sourcePos); }
    double ToSourcePos(int32_t frame) const override { return frame; }

private:
    static float Envelope(int32_t f) { return 0.3f + 0.6f * float(std::fabs(std::sin(f * 1e-5))); }
    int32_t m_pos = 0;
    double m_fraction = 0.0;
};

// The graph panel's part of the view output, over the plot alone.
class CPlotOutput : public IGraphViewOutput {
public:
    explicit CPlotOutput(CPnlWavePlot& plot) : m_plot(plot) {}
    bool HasPlot() const override { return true; }
    int GetRecordingState() const override { return 0; }
    int32_t PixelToFrame(int x) const override { return m_plot.PixelToFrame(x); }
    SGraphRange GetVisibleRange() const override { return m_plot.GetVisibleRange(); }
    int GetPlotWidth() const override { return m_plot.Model().Geometry().GetRect(0).width; }
    void SetVisibleRange(SGraphRange range) override { m_plot.SetVisibleRange(range); }
    void RebuildTimeLabels() override
    {
        m_plot.ClearTimeLabels();
        for (const auto& label : Plot::MakeTimeLabels(48000.0, m_plot.GetVisibleRange()).labels)
            m_plot.AddTimeLabel(label.frame, label.text);
    }
    void UpdateXControls() override {}
    void SetAmplitudeRange(float bottom, float top) override { m_plot.SetAmplitudeRange(bottom, top); }
    void RebuildAmplitudeLabels() override {}
    void UpdateYControls() override {}

private:
    CPnlWavePlot& m_plot;
};

double Ms(const std::function<void()>& run)
{
    const auto t0 = Clock::now();
    run();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The count of columns of the image that hold one of the colours somewhere.
int ColumnsWith(const wxBitmap& bitmap, const std::vector<wxColour>& colours)
{
    const wxImage image = bitmap.ConvertToImage();
    const unsigned char* p = image.GetData();
    const int w = image.GetWidth(), h = image.GetHeight();
    int columns = 0;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const unsigned char* q = p + (size_t(y) * size_t(w) + size_t(x)) * 3;
            const bool any = std::any_of(colours.begin(), colours.end(), [&](const wxColour& c) {
                return q[0] == c.Red() && q[1] == c.Green() && q[2] == c.Blue();
            });
            if (any) {
                ++columns;
                break;
            }
        }
    return columns;
}

// The peer: the curves' point buffers as the same polylines (one per pen run) on a bare
// memory DC.
void PeerDraw(CPnlWavePlot& plot, wxMemoryDC& dc)
{
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    // The same crisp lines as the plot draws (GTK 3 memory DCs draw through cairo).
    if (wxGraphicsContext* gc = dc.GetGraphicsContext())
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
    const Plot::CPlotGeometry& g = plot.Model().Geometry();
    std::vector<wxPoint> line;
    for (const auto& layer : plot.Model().GetCurves()) {
        const Plot::CCurve& curve = *layer.curve;
        for (int row = 0; row < curve.GetRows(); ++row) {
            const Plot::SPoint* p = curve.RowPoints(row);
            const Plot::SRect& r = g.GetRect(row);
            for (const Plot::SRun& run : curve.SegmentRuns(row)) {
                dc.SetPen(wxPen(GuiColours::ToColour(curve.GetPens()[size_t(run.pen)].m_colour)));
                line.resize(size_t(run.count));
                for (int i = 0; i < run.count; ++i)
                    line[size_t(i)] = wxPoint(p[run.first + i].x, p[run.first + i].y);
                if (run.count >= 2)
                    dc.DrawLines(run.count, line.data(), r.x, r.y + r.height / 2);
            }
        }
    }
}

void Run()
{
    Widgets::CTheme theme;
    Plot::CDcTextMeasure measure;
    Kivo::TScopedService<Plot::ITextMeasure> useMeasure(measure);
    Kivo::CManualClock clock;
    Kivo::TScopedService<Kivo::IClock> useClock(clock);
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, wxS("bench"), wxDefaultPosition, wxSize(kWidth + 50, kHeight + 50));
    auto* plot = new CPnlWavePlot(frame, 0);
    plot->SetSize(0, 0, kWidth, kHeight);
    CPlotOutput output(*plot);
    CGraphView view(output);
    auto source = std::make_shared<CFormulaSource>();
    view.SetSample(48000.0, kFrames, source.get());

    plot->BeginUpdate();
    plot->AddCurve(source, GraphCurveSpec::MakeDefault());
    view.SetZoomMode(1);
    view.UpdateAmplitudeRange();
    plot->AddPointElement(8, kFrames / 20);
    plot->AddElement(10, {kFrames / 2, kFrames * 3 / 4});
    plot->AddElement(5, {kFrames / 2, kFrames * 7 / 10});
    plot->AddSelection({kFrames / 10, kFrames / 5});
    Plot::SRangeInfo info;
    info.m_firstText = "Range";
    info.m_showB = true;
    plot->SetRangeElementStyle({kFrames / 3, kFrames * 2 / 5}, GuiColours::SolidPen({3, 213, 3, 255}),
                               GuiColours::SolidBrush({3, 80, 3, 255}), info, 1);
    plot->EndUpdate();
    plot->ShowPlayCursor(true);

    wxBitmap target(kWidth, kHeight, 24);
    wxMemoryDC dc(target);
    const int rounds = 7;
    // The peer draws into a bitmap made as the plot makes its back image.
    wxBitmap peerTarget;
    peerTarget.CreateWithDIPSize(wxSize(kWidth, kHeight), plot->GetContentScaleFactor(), wxBITMAP_SCREEN_DEPTH);
    wxMemoryDC peerDc(peerTarget);
    const Bench::SPaired full = Bench::Alternate(
        [&] {
            plot->Refresh();
            return Ms([&] { plot->PaintTo(dc); }) / 1000;
        },
        [&] { return Ms([&] { PeerDraw(*plot, peerDc); }) / 1000; }, rounds);
    const Plot::CCurve& curve = *plot->Model().GetCurves().front().curve;
    std::vector<wxColour> pen;
    for (const auto& spec : curve.GetPens())
        pen.push_back(GuiColours::ToColour(spec.m_colour));
    dc.SelectObject(wxNullBitmap);
    peerDc.SelectObject(wxNullBitmap);
    const int oursColumns = ColumnsWith(target, pen), peerColumns = ColumnsWith(peerTarget, pen);
    dc.SelectObject(target);
    peerDc.SelectObject(peerTarget);
    Bench::Check(oursColumns > kWidth / 2 && peerColumns > kWidth / 2,
                 "both redraws draw the curve's pens in most columns (ours " + std::to_string(oursColumns) +
                     ", the peer " + std::to_string(peerColumns) + " of " + std::to_string(kWidth) + ")");
    Bench::Line("full redraw 1920x400, 2 ch, 10 min", full, "bare wxMemoryDC polylines", 2.0);
    const double fullMs = Bench::Stats(full.ours).median * 1000;

    int32_t position = kFrames / 3;
    plot->Refresh();
    plot->PaintTo(dc);
    std::vector<double> cursor;
    const int fullRedraws = plot->GetFullRedrawCount();
    dc.SelectObject(wxNullBitmap);
    const wxImage before = target.ConvertToImage();
    dc.SelectObject(target);
    for (int i = 0; i < rounds * 3; ++i) {
        position += kFrames / 5000;
        plot->SetPlayPosition(position);
        plot->Model().OnPlayPosition();
        cursor.push_back(Ms([&] { plot->PaintTo(dc); }));
    }
    dc.SelectObject(wxNullBitmap);
    const wxImage after = target.ConvertToImage();
    dc.SelectObject(target);
    // A step is under a pixel; the steps together move the cursor by several.
    Bench::Check(std::memcmp(before.GetData(), after.GetData(), size_t(kWidth) * kHeight * 3) != 0,
                 "the cursor steps changed the image");
    Bench::Check(plot->GetFullRedrawCount() == fullRedraws,
                 "the cursor steps redrew nothing in full (" + std::to_string(plot->GetFullRedrawCount() - fullRedraws) +
                     " full redraws)");
    const Bench::SStats c = Bench::Stats(cursor);
    std::printf("cursor-only redraw: %.4f ms [%.4f..%.4f] (%d rounds), %.4f of the full redraw (aim < 2 ms and "
                "<= 0.05: %s)\n",
                c.median, c.min, c.max, rounds * 3, c.median / fullMs,
                c.median < 2.0 && c.median / fullMs <= 0.05 ? "met" : "NOT met");

    const SGraphRange wide = plot->GetVisibleRange();
    std::vector<double> zoom;
    for (int i = 0; i < 20; ++i) {
        zoom.push_back(Ms([&] {
            view.ZoomInAt(1.1, kFrames / 2);
            plot->PaintTo(dc);
        }));
    }
    const SGraphRange narrow = plot->GetVisibleRange();
    const double shrink = double(wide.last - wide.first) / double(narrow.last - narrow.first);
    Bench::Check(std::fabs(shrink / std::pow(1.1, 20) - 1.0) < 0.05,
                 "the 20 notches narrowed the view by 1.1^20 (by " + std::to_string(shrink) + ")");
    const Bench::SStats z = Bench::Stats(zoom);
    std::printf("wheel zoom notch (ZoomInAt 1.1 + layout + paint): %.3f ms [%.3f..%.3f] (20 notches), %.2f of a full "
                "redraw (aim <= 1.5: %s)\n",
                z.median, z.min, z.max, z.median / fullMs, z.median / fullMs <= 1.5 ? "met" : "NOT met");
    dc.SelectObject(wxNullBitmap);
    frame->Destroy();
}

}  // namespace

class CPlotBenchApp : public wxApp {
public:
    bool OnInit() override
    {
        delete wxLog::SetActiveTarget(new wxLogStderr);
        wxImage::AddHandler(new wxPNGHandler);
        wxImage::AddHandler(new wxXPMHandler);
        Run();
        return false;
    }
};

wxIMPLEMENT_APP_NO_MAIN(CPlotBenchApp);

int main(int argc, char** argv)
{
    wxEntry(argc, argv);
    return 0;
}
