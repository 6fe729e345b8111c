#pragma once
// The block coding shared by the encoder and the decoder: difference analysis of a unit,
// block headers, residual packing into 24- or 32-bit words, and the inverse prediction.

#include <cstdint>
#include <vector>

#include "kivo/codec/CodecTypes.h"

namespace Kivo::Codec {

class DUzoStream;

namespace VR1 {

struct SBlockRec {
    int32_t wordBits = 0;
    int32_t firstUnit = 0;
    int32_t start = 0;   // A: starts a segment or holds a longer unit; order 0
    int32_t loop = 0;    // B: first block of the loop segment
    int32_t order = 0;
    int32_t width = 0;
    int32_t count = 0;   // samples, all channels together
    int32_t channels = 1;
    int32_t interleaveMode = 0;
};

// Backward differences of orders 0..3 of the previous sample, per channel.
struct SDiffHistory {
    uint32_t d[4][2] = {};
};

struct SUnitWidths {
    int32_t width[5] = {};
    int32_t bestWidth = 24;
    int32_t bestOrder = 0;
};

// Widths of the order 0..4 residuals of n interleaved samples (each at least 2); the
// history carries over from unit to unit.
SUnitWidths ChooseResidualOrder(const int32_t* samples, int32_t n, int32_t channels, SDiffHistory& history);
// The order-k residuals of the same samples (32-bit wrapping differences), history updated alike.
void ComputeResiduals(const int32_t* samples, int32_t n, int32_t channels, int32_t order, SDiffHistory& history,
                      int32_t* residuals);

// Residual words of a block (an interleaved stereo block packs each channel into its own words).
int32_t WordsForBlock(const SBlockRec& block, int32_t width, int32_t count);
int32_t WordsForBlock(int32_t wordBits, int32_t channels, int32_t interleaveMode, int32_t width, int32_t count);

struct SBlockHeader {
    int32_t start = 0;
    int32_t width = 1;
    int32_t loop = 0;
    int32_t order = 0;
    int32_t count = 0;
    bool IsFinal() const { return start == 1 && width == 1 && order == 0; }
};

uint32_t PackBlockHeader(const SBlockHeader& header);
SBlockHeader UnpackBlockHeader(uint32_t value);
void WriteBlockHeader(const SCodingProfile& profile, const SBlockHeader& header, DUzoStream& out);

// Packs width-bit residuals MSB first into words; interleave mode 1 with two channels gives
// each channel its own words, alternating. Returns the number of words written.
int32_t PackResiduals(const SCodingProfile& profile, int32_t width, const int32_t* residuals, int32_t count,
                      int32_t channels, DUzoStream& out);

// Unpacks count width-bit residuals from the words (already read, one per entry).
void UnpackResiduals(const uint32_t* words, int32_t wordCount, int32_t wordBits, int32_t width, int32_t count,
                     int32_t channels, int32_t interleaveMode, int32_t* residuals);

// Prediction state of one stroke: the last seven values of each channel, kept across blocks.
class CPredictor {
public:
    static constexpr int32_t kCoefficients[8][7] = {
        {0, 0, 0, 0, 0, 0, 0},
        {1, 0, 0, 0, 0, 0, 0},
        {2, -1, 0, 0, 0, 0, 0},
        {3, -3, 1, 0, 0, 0, 0},
        {4, -6, 4, -1, 0, 0, 0},
        {5, -10, 10, -5, 1, 0, 0},
        {6, -15, 20, -15, 6, -1, 0},
        {7, -21, 35, -35, 21, -7, 1},
    };
    static constexpr int32_t kHistory = 7;
    // Rebuilds n values from residuals of the order (0..7), channels interleaved: in a
    // stereo block sample j belongs to channel j & 1.
    void Decode(const int32_t* residuals, int32_t n, int32_t channels, int32_t order, int32_t* out);

private:
    uint32_t m_last[2][kHistory] = {};   // most recent first
};

}  // namespace VR1
}  // namespace Kivo::Codec
