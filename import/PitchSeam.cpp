/*
 * Looks up the installed pitch estimator in the service registry and falls back to one that finds
 * nothing.
 */
#include "import/PitchSeam.h"

#include "kivo/app/Services.h"

namespace {

class CNoPitchEstimator : public IPitchEstimator {
public:
    PitchEstimate EstimatePitchOfFile(CAudioFile&, int, int, unsigned) override { return {}; }
};

}  // namespace

IPitchEstimator& GetPitchEstimator()
{
    static CNoPitchEstimator none;
    return Kivo::TService<IPitchEstimator>::GetOr(none);
}
