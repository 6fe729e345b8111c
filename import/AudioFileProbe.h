#pragma once
// The project's sample-rate probe answered by the real audio file reader.

#include "project/AudioFileProbe.h"

class CAudioFileProbe : public Project::IAudioFileProbe {
public:
    // True with the file's rate when CAudioFile opens it; AIFF rates round half up.
    bool ProbeSampleRate(const wxString& path, int32_t& rate) override;
    // The frames CAudioFile reads; a refused file's reason is the import's
    // (DescribeAudioFileProblem).
    bool ProbeLength(const wxString& path, int64_t& frames, wxString& reason) override;
};

// Installs one process-wide CAudioFileProbe behind the project's probe interface;
// called once at start-up.
void InstallAudioFileProbe();
