/*
 * Collects encoding totals, the range of block ratios and two histograms. Each method here holds
 * the object's lock for its whole body, so the values from one call belong together, but those
 * from several calls may not.
 */
#include "kivo/codec/Progress.h"

namespace Kivo::Codec {

void CProgress::Reset()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_rawBytes = m_codedBytes = 0;
    // The range starts inverted so that the first ordinary ratio sets both ends; until then
    // smallest exceeds largest.
    m_smallestRatio = 4294967295.0;
    m_largestRatio = 0.0;
    for (auto& w : m_widths)
        w = 0;
    for (auto& o : m_orders)
        o = 0;
}

void CProgress::AddRawBytes(int32_t n)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_rawBytes += n;
}

void CProgress::AddCodedBytes(int32_t n)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_codedBytes += n;
}

void CProgress::SetCodedBytes(int32_t n)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_codedBytes = n;
}

void CProgress::AddBlockStats(double ratio, int32_t order, int32_t width)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (ratio < m_smallestRatio)
        m_smallestRatio = ratio;
    if (ratio > m_largestRatio)
        m_largestRatio = ratio;
    // A width or order outside its histogram is not counted there, though the block's ratio has
    // already entered the range.
    if (width >= 1 && width <= 15)
        ++m_widths[width - 1];
    if (order >= 0 && order <= 7)
        ++m_orders[order];
}

void CProgress::Merge(const CProgress& other)
{
    // Takes both locks without deadlock when two objects merge into each other. The other object
    // must not be this one, as a mutex cannot be locked twice.
    std::scoped_lock lock(m_lock, other.m_lock);
    m_rawBytes += other.m_rawBytes;
    if (other.m_smallestRatio < m_smallestRatio)
        m_smallestRatio = other.m_smallestRatio;
    if (other.m_largestRatio > m_largestRatio)
        m_largestRatio = other.m_largestRatio;
    for (int i = 0; i < 15; ++i)
        m_widths[i] += other.m_widths[i];
    for (int i = 0; i < 8; ++i)
        m_orders[i] += other.m_orders[i];
}

int32_t CProgress::GetRawBytes() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_rawBytes;
}

int32_t CProgress::GetCodedBytes() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_codedBytes;
}

int32_t CProgress::GetCodedPercent() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Widened before multiplying: 30 million coded bytes times 100 would overflow 32 bits. The
    // division drops the fraction, so 1 of 3 gives 33.
    return m_rawBytes == 0 ? 0 : static_cast<int32_t>(int64_t(m_codedBytes) * 100 / m_rawBytes);
}

void CProgress::GetRatioRange(double& smallest, double& largest) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    smallest = m_smallestRatio;
    largest = m_largestRatio;
}

std::vector<int32_t> CProgress::GetWidthHistogram() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return std::vector<int32_t>(m_widths, m_widths + 15);
}

std::vector<int32_t> CProgress::GetOrderHistogram() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return std::vector<int32_t>(m_orders, m_orders + 8);
}

}  // namespace Kivo::Codec
