/*
 * Sets the default that depends on the limits and copies settings with another sink.
 */
#include "import/ImportSettings.h"

#include "src/framework/Limits.h"

SImportSettings::SImportSettings() : m_stayOnKey(CLimits::GetOrDefault().GetMaxStrokesPerZone() > 1) {}

void SImportSettings::Assign(const SImportSettings& other, IImportProgress* progress)
{
    *this = other;
    // Set after the copy, which has just brought along the other's sink.
    m_progress = progress;
}
