#pragma once
// Third vector of the chain: the stroke's zone and instrument equaliser and stereo image.
// It also renders, into its second buffer, the frames one loop length back that the fade
// vector blends in the loop cross-fade.

#include <memory>

#include "audio/ElementList.h"
#include "audio/VectorResample.h"

namespace NAudio {

// Equaliser parameters read from the stroke's zone and the instrument.
struct SEqualizerParams {
    bool inUse = false;
    double begin = 0.0;  // m_begin, source frames
    bool imaging = false;
    double image[4] = {1, 0, 0, 1};
    bool lowCut = false;
    double lowCutFreq = 0;
    struct SBand {
        bool enable = false;
        double freq = 0, gain = 0, q = 1;
        bool varying = false;
        double attack = 0, decay = 0;
    } bands[3];
    bool hiCut = false;
    double hiCutFreq = 0;
    bool instLowCut = false;
    double instLowCutFreq = 0;
    SBand instBands[2];

    static SEqualizerParams Read(const SUpdate& u);
    // True when both build the same elements at the same reset position: the values that
    // take part in the build are equal bit for bit (what a disabled element holds is not).
    bool BuildsSameAs(const SEqualizerParams& other) const;
};

class CVectorEqualizer : public TVectorAfter<CVectorResample> {
public:
    explicit CVectorEqualizer(CVectorResample* previous);
    CVectorEqualizer(const CVectorEqualizer& other, CVectorResample* previous);

    int SetRenderSettings(const SRenderSettings& settings) override;
    int UpdateFromProject(const SUpdate& update) override;
    bool Reserve(SFrameRange range) override;
    void Render(SFrameRange range) override { RenderInto(m_main, *m_elements, range, m_mainWindow); }
    void RenderSecond(SFrameRange range) override { RenderInto(m_second, *m_elementsSecond, range, false); }
    // The main buffer keeps only the last request's frames while each request begins where
    // the one before ended (the filter then runs on as in a whole buffer); any other request
    // turns it back into a whole buffer.
    void UseMainWindow() { m_mainWindow = true; }

    const CElementList& GetElements() const { return *m_elements; }
    bool IsInUse() const { return m_inUse; }
    bool IsProcessing() const { return m_processing; }
    // True when a filter runs over the frames (processing or DC removal): a streaming
    // window's frames then depend on the requests before it.
    bool RunsFilter() const { return m_processing || m_dcRemoval; }

private:
    // Builds the element lists from the stored parameters at the resampler's rate.
    void Rebuild();
    void BuildElements(CElementList& list) const;
    void AddBand(CElementList& list, const SEqualizerParams::SBand& band) const;
    // Each buffer has its own filter state, so the frames of either never depend on what
    // the other processed.
    void RenderInto(CBlockBuffer& buffer, CElementList& list, SFrameRange range, bool window);

    SRenderSettings m_settings;
    SEqualizerParams m_params;
    std::unique_ptr<CElementList> m_elements;
    std::unique_ptr<CElementList> m_elementsSecond;
    bool m_dcRemoval = false;
    bool m_processing = false;
    bool m_inUse = false;
    bool m_mainWindow = false;
    bool m_built = false;  // the elements come from m_params
};

}  // namespace NAudio
