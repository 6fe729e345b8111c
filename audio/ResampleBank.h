#pragma once
// Polyphase interpolation filter banks shared by every resampler.

#include <cstdint>
#include <vector>

namespace NAudio {

// One polyphase bank: row p (p = 0..phases-1) holds the taps of phase p, 32 floats per row;
// taps beyond `taps` are 0.
struct SResampleBank {
    uint32_t phases = 0;
    uint32_t taps = 0;
    std::vector<float> coefficients;
    // The same rows with every tap doubled (c0 c0 c1 c1 ...), 64 floats a row, so that a row
    // meets interleaved stereo frames directly.
    std::vector<float> stereo;

    const float* Row(uint32_t phase) const { return coefficients.data() + phase * 32; }
    const float* StereoRow(uint32_t phase) const { return stereo.data() + phase * 64; }
};

constexpr uint32_t kResamplePhases = 512;
constexpr uint32_t kResampleTaps = 30;
constexpr int kPrototypeLength = 7681;  // 15 source frames of 512 steps, plus the centre

// Cut-off of bank 0, 1, 2 as a fraction of the source Nyquist frequency.
double ResamplePrototypeCutoff(int bank);

// Half of a Kaiser-windowed sinc (beta 8, 15 source frames), 512 values per source frame,
// rounded to single precision.
std::vector<float> BuildResamplePrototype(double fc);

// Fills the bank from a prototype half (see SResampleBank).
void BuildResampleBank(SResampleBank& bank, const std::vector<float>& prototype, uint32_t phases,
                       uint32_t taps);

// The process-wide bank: 0 for 44100 Hz and any other rate, 1 for 48000 Hz, 2 for 96000 Hz.
// The first call builds all three (about a millisecond), so the first one must come before
// any audio stream runs: every resampler makes it when constructed.
const SResampleBank& GetResampleBank(int bank);
// Builds the banks now if no call has yet; thread-safe.
void PrepareResampleBanks();

// The bank index for a source rate (the integer part of the rate is compared).
int ResampleBankForRate(double sourceRate);

}  // namespace NAudio
