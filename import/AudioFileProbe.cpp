#include "import/AudioFileProbe.h"

#include "import/AudioFile.h"

bool CAudioFileProbe::ProbeSampleRate(const wxString& path, int32_t& rate)
{
    CAudioFile file(path);
    if (!file.IsOk())
        return false;
    uint32_t r = file.GetSampleRate();
    if (r == 0 || r > 0x7FFFFFFFu)
        return false;
    rate = static_cast<int32_t>(r);
    return true;
}

void InstallAudioFileProbe()
{
    static CAudioFileProbe probe;
    Project::SetAudioFileProbe(&probe);
}
