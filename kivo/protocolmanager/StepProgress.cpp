/*
 * Scales the step weights once to shares of 100 and chains them into start values, so each later
 * answer is a lookup in those tables.
 */
#include "kivo/protocolmanager/StepProgress.h"

namespace Kivo::FileManager::Feature {

void CStepProgress::Reset()
{
    m_count = 0;
    m_current = 0;
    m_weights.fill(0);
    m_start.fill(0.0);
    m_share.fill(0.0);
    m_computed = false;
    m_weightless = false;
}

void CStepProgress::AddStep(uint32_t weight)
{
    if (m_count >= kMaxSteps)
        return;
    m_weights[m_count++] = weight;
}

double CStepProgress::GetPercent(double stepPercent)
{
    if (!m_computed) {
        m_computed = true;
        double sum = 0.0;
        for (uint32_t i = 0; i < m_count; ++i)
            sum += double(m_weights[i]);
        // An empty table is not weightless: k is then not used, since the loop does not run, and
        // the zeroed tables give 0.
        m_weightless = m_count > 0 && sum == 0.0;
        if (!m_weightless) {
            const double k = 100.0 / sum;
            for (uint32_t i = 0; i < m_count; ++i) {
                // Reset zeroed both tables, so the first start is 0. Weights 1 and 3 give k 25,
                // shares 25 and 75, starts 0 and 25; half of the second step is 0.5 * 75 + 25 =
                // 62.5.
                m_start[i] = i == 0 ? m_start[0] + m_share[0] : m_start[i - 1] + m_share[i - 1];
                m_share[i] = double(m_weights[i]) * k;
            }
        }
    }
    if (m_weightless)
        return stepPercent;
    if (m_current >= kMaxSteps)
        return 100.0;
    return stepPercent / 100.0 * m_share[m_current] + m_start[m_current];
}

}  // namespace Kivo::FileManager::Feature
