#pragma once
// A plot's content without a window: a recording surface and a model sized 1000 x 400
// over a mono sample.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/panel/graph/core/PlotModel.h"
#include "tests/src/panel/graph/core/FakeHost.h"
#include "tests/src/panel/graph/core/FakeSource.h"

namespace VaskTest {

class CRecordingSurface : public Plot::IPlotSurface {
public:
    void Invalidate() override { ++m_invalidates; }
    void PostPlayPosition() override { ++m_posts; }
    int m_invalidates = 0;
    int m_posts = 0;
};

class CPlotFixture : public ::testing::Test {
protected:
    // frames: the sample's length; view: the visible range.
    void Show(int32_t frames = 10000, SGraphRange view = {0, 10000}, int channels = 1)
    {
        m_model.SetClientSize(1000, 400);
        m_model.SetAmplitudeRange(-1.05f, 1.05f);
        m_model.AddCurve(std::make_shared<CFakeSource>(CFakeSource::Constant(channels, frames, 0.25f)),
                         GraphCurveSpec::MakeDefault());
        m_model.SetVisibleRange(view);
    }

    CFakeMeasure m_measure;
    Kivo::TScopedService<Plot::ITextMeasure> m_measureGuard{m_measure};
    CRecordingSurface m_surface;
    Plot::CPlotModel m_model{&m_surface};
};

}  // namespace VaskTest
