#include "kivo/app/AudioSettings.h"

#include <wx/confbase.h>

#include "kivo/app/Services.h"

namespace Kivo {

float CConfigAudioSettings::GetRecordThreshold() const
{
    return float(m_config.ReadDouble("/Global/RecordThreshold", -40.0));
}

int CConfigAudioSettings::GetRecordTrig() const
{
    return int(m_config.ReadLong("/Global/RecordTrig", 0));
}

void CConfigAudioSettings::ResetAudioLevel(float)
{
    m_config.Write("/Global/AudioLevel", double(GetDefaultAudioLevel()));
}

IAudioSettings& GetAudioSettings()
{
    static CMemoryAudioSettings standIn;
    return TService<IAudioSettings>::GetOr(standIn);
}

}  // namespace Kivo
