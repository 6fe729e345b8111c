#include "import/PitchSeam.h"

namespace {

class CNoPitchEstimator : public IPitchEstimator {
public:
    PitchEstimate EstimatePitchOfFile(CAudioFile&, int, int, unsigned) override { return {}; }
};

CNoPitchEstimator g_none;
IPitchEstimator* g_estimator = &g_none;

}  // namespace

IPitchEstimator& GetPitchEstimator()
{
    return *g_estimator;
}

void SetPitchEstimator(IPitchEstimator* estimator)
{
    g_estimator = estimator ? estimator : &g_none;
}
