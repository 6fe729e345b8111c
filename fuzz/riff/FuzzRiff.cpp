// Opens the input as a WAV and as an AIFF file and reads everything it offers.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "FuzzScratch.h"
#include "kivo/riff/AIFFFile.h"
#include "kivo/riff/WaveFile.h"

namespace {

void ReadAll(Kivo::RIFF::CSampleForm& form, int channels, int bytesPerFrame)
{
    if (channels <= 0 || channels > 64 || bytesPerFrame <= 0)
        return;
    std::vector<float> f(size_t(channels) * 256);
    std::vector<int32_t> i(size_t(channels) * 256);
    // Raw frames within 64 KiB: a header's block align of up to 65535 bytes would otherwise
    // zero 16 MiB for every input, most of each run's time.
    const int rawFrames = std::max(1, std::min(256, (64 << 10) / bytesPerFrame));
    std::vector<uint8_t> raw(size_t(bytesPerFrame) * size_t(rawFrames));
    std::vector<uint8_t> mask(size_t(channels), 1);
    mask[0] = 0;
    while (form.ReadFloat(f.data(), 256) > 0) {
    }
    form.SeekFrame(0);
    form.ReadInt32(i.data(), 256);
    form.SeekFrame(1);
    form.ReadFrames(raw.data(), rawFrames);
    form.SeekFrame(0);
    form.ReadFloatChannels(f.data(), 256, mask.data());
    form.SeekFrame(0);
    form.GetPeaks(f.data(), 1 << 20);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = FuzzScratch::Path("riff");
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    {
        Kivo::RIFF::CWaveFile wav(path, "rb");
        if (auto* w = wav.GetWave())
            ReadAll(*w, w->GetChannels(), w->GetBlockAlign());
    }
    {
        Kivo::RIFF::CAIFFFile aiff(path, "rb");
        if (auto* a = aiff.GetForm())
            ReadAll(*a, a->GetChannels(), a->GetBytesPerFrame());
    }
    return 0;
}
