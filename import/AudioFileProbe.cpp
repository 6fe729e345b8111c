/*
 * Answers the project's questions about a file's sample rate and length by opening it with
 * CAudioFile for the length of one call.
 */
#include "import/AudioFileProbe.h"

#include "import/AudioFile.h"
#include "import/AudioFileCheck.h"

bool CAudioFileProbe::ProbeSampleRate(const wxString& path, int32_t& rate)
{
    CAudioFile file(path);
    if (!file.IsOk())
        return false;
    uint32_t r = file.GetSampleRate();
    // A larger rate would not fit the signed result; on failure rate is left unchanged.
    if (r == 0 || r > 0x7FFFFFFFu)
        return false;
    rate = static_cast<int32_t>(r);
    return true;
}

bool CAudioFileProbe::ProbeLength(const wxString& path, int64_t& frames, wxString& reason)
{
    CAudioFile file(path);
    // A file that opens but has no frames is refused as well.
    if (file.IsOk() && file.GetFrameCount() > 0) {
        frames = file.GetFrameCount();
        return true;
    }
    reason = DescribeAudioFileProblem(path);
    if (reason.empty())
        reason = Project::kNotAudioReason;
    return false;
}

void InstallAudioFileProbe()
{
    static CAudioFileProbe probe;
    Project::SetAudioFileProbe(&probe);
}
