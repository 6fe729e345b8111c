/*
 * Computes the windowed-sinc filter tables that resampling reads, one bank for each of three
 * cut-offs. A prototype holds one side of the symmetric filter; each bank row picks taps from it
 * 512 steps apart, shifted by the row's phase. The finished banks sit in one static object that
 * every caller shares.
 */
#include "audio/ResampleBank.h"

#include <cmath>

#include "audio/Bessel.h"

namespace NAudio {

namespace {

struct SBanks {
    SResampleBank bank[3];
    SBanks()
    {
        for (int i = 0; i < 3; ++i)
            BuildResampleBank(bank[i], BuildResamplePrototype(ResamplePrototypeCutoff(i)),
                              kResamplePhases, kResampleTaps);
    }
};

// Built on first use (a resampler's construction or PrepareResampleBanks, never the audio
// callback), once, under the guard of the local static; read-only afterwards.
const SBanks& Banks()
{
    static const SBanks banks;
    return banks;
}

}  // namespace

double ResamplePrototypeCutoff(int bank)
{
    // The three fractions put the cut-off at the same frequency: 0.8277457 x 22050, 0.7604914 x
    // 24000 and 0.3802457 x 48000 are all about 18252 Hz.
    switch (bank) {
    case 1: return 0.7604914;
    case 2: return 0.3802457;
    default: return 0.8277457;
    }
}

std::vector<float> BuildResamplePrototype(double fc)
{
    const double beta = 8.0;
    const double norm = BesselI0(beta);
    const double pi = 3.14159265358979323846;
    std::vector<float> h(kPrototypeLength + 3, 0.0f);
    for (int x = 0; x < kPrototypeLength; ++x) {
        const double t = fc * x / 512.0;
        // The centre is set by hand because the quotient would be 0/0 there.
        const double sinc = x == 0 ? 1.0 : std::sin(pi * t) / (pi * t);
        const double r = double(x) / 7680.0;
        const double w = BesselI0(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / norm;
        h[x] = float(fc * sinc * w);
    }
    return h;
}

void BuildResampleBank(SResampleBank& bank, const std::vector<float>& prototype, uint32_t phases,
                       uint32_t taps)
{
    const uint32_t half = taps / 2;
    bank.phases = phases;
    bank.taps = taps;
    bank.coefficients.assign(size_t(phases) * 32, 0.0f);
    auto at = [&](long i) { return i >= 0 && size_t(i) < prototype.size() ? prototype[i] : 0.0f; };
    for (uint32_t j = 0; j < phases; ++j) {
        float* row = bank.coefficients.data() + size_t(j) * 32;
        // Slot half - 1 is the source frame at or below the position. With 30 taps, phase 128
        // reads prototype[128] for slot 14 and prototype[384] for slot 15; slots 30 and 31 stay 0.
        for (uint32_t k = 0; k < half; ++k) {
            row[half + k] = at(512L * (k + 1) - long(j));
            row[half - 1 - k] = at(512L * k + long(j));
        }
    }
    bank.stereo.assign(size_t(phases) * 64, 0.0f);
    for (size_t i = 0; i < bank.coefficients.size(); ++i)
        bank.stereo[2 * i] = bank.stereo[2 * i + 1] = bank.coefficients[i];
}

void PrepareResampleBanks()
{
    Banks();
}

const SResampleBank& GetResampleBank(int bank)
{
    return Banks().bank[bank >= 0 && bank < 3 ? bank : 0];
}

int ResampleBankForRate(double sourceRate)
{
    const long s = long(sourceRate);
    if (s == 48000)
        return 1;
    if (s == 96000)
        return 2;
    return 0;
}

}  // namespace NAudio
