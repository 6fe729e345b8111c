#pragma once
// Statistics of one encoding; shared by the stroke jobs, so the counters are locked.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace Kivo::Codec {

class CProgress {
public:
    CProgress() { Reset(); }
    virtual ~CProgress() = default;
    virtual void SetPercent(double percent) {}
    virtual void SetText(const std::string& text) {}

    void Reset();
    void AddRawBytes(int32_t n);
    void AddCodedBytes(int32_t n);
    void SetCodedBytes(int32_t n);
    void AddBlockStats(double ratio, int32_t order, int32_t width);
    // Adds another statistics' raw bytes, ratio range and histograms (not its coded
    // bytes): a stroke counts into its own and merges once, so parallel strokes do not
    // queue for one lock per block.
    void Merge(const CProgress& other);

    int32_t GetRawBytes() const;
    int32_t GetCodedBytes() const;
    int32_t GetCodedPercent() const;
    void GetRatioRange(double& smallest, double& largest) const;
    std::vector<int32_t> GetWidthHistogram() const;   // 15 counters, widths 1..15
    std::vector<int32_t> GetOrderHistogram() const;   // 8 counters, orders 0..7

private:
    mutable std::mutex m_lock;
    int32_t m_rawBytes = 0;
    int32_t m_codedBytes = 0;
    double m_smallestRatio = 4294967295.0;
    double m_largestRatio = 0.0;
    int32_t m_widths[15] = {};
    int32_t m_orders[8] = {};
};

}  // namespace Kivo::Codec
