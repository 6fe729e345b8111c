// vask-tool wav info PATH: the format and the peaks of a WAV or AIFF file as the
// editor reads it.
#include <cmath>
#include <cstdio>
#include <vector>

#include "import/AudioFile.h"
#include "kivo/riff/AIFFFile.h"
#include "kivo/riff/WaveFile.h"
#include "tools/vask-tool/Command.h"

namespace {

// Exit codes: 2 for wrong usage, 1 for a file that cannot be read, 0 once the values are printed.
int WavInfo(const VaskTool::Args& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: vask-tool wav info PATH\n");
        return 2;
    }
    const wxString path = wxString::FromUTF8(args[0]);
    CAudioFile file(path);
    if (!file.IsOk()) {
        // The general reason stands unless the kind of file gives a better one. For WAV and AIFF
        // the path is opened again with the format's own reader, just to get its error text.
        wxString why = "not a readable WAV or AIFF file";
        if (file.GetKind() == CAudioFile::kWav) {
            Kivo::RIFF::CWaveFile wav(path, "rb");
            why = wav.GetErrorText();
        } else if (file.GetKind() == CAudioFile::kAiff) {
            Kivo::RIFF::CAIFFFile aiff(path, "rb");
            why = aiff.IsOpened() ? wxString("not a readable AIFF file")
                                  : "Could not open file: " + aiff.GetLastErrorText();
        } else if (file.GetKind() == CAudioFile::kUnsupported) {
            why = "unsupported file extension";
        }
        std::fprintf(stderr, "vask-tool: %s: %s\n", args[0].c_str(), why.utf8_str().data());
        return 1;
    }
    // The AIFF test comes first, so the float or PCM distinction is made only for the other kinds.
    const char* format = file.GetKind() == CAudioFile::kAiff ? "AIFF" : file.IsFloat() ? "WAV float" : "WAV PCM";
    const int channels = file.GetChannels();
    std::printf("format: %s\n", format);
    std::printf("channels: %d\n", channels);
    std::printf("rate: %u\n", file.GetSampleRate());
    std::printf("bits: %d\n", file.GetBitsPerSample());
    std::printf("frames: %d\n", file.GetFrameCount());
    // Two values for each channel, in two runs: with stereo, channel 0 uses peaks[0] and peaks[2],
    // channel 1 uses peaks[1] and peaks[3]. The larger magnitude of the pair is printed, with nine
    // digits, enough to restore a float exactly.
    std::vector<float> peaks(size_t(channels) * 2);
    // Starts at frame 0, so that the full frame count passed next covers the whole file.
    file.SeekFrame(0);
    file.GetPeaks(peaks.data(), file.GetFrameCount());
    std::printf("peak:");
    for (int c = 0; c < channels; ++c)
        std::printf(" %.9g", std::fmax(std::fabs(peaks[size_t(c)]), std::fabs(peaks[size_t(channels + c)])));
    std::printf("\n");
    return 0;
}

VaskTool::CRegister wavInfo("wav info", "PATH", WavInfo);

}  // namespace
