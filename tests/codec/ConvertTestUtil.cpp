/*
 * Builds small projects out of generated sound: AddStroke writes a WAV into the fixture's scratch
 * folder, registers it as media and puts a stroke on it, so a test needs no recorded audio.
 */
#include "ConvertTestUtil.h"

#include <cmath>
#include <random>
#include <vector>

#include "kivo/riff/WaveFile.h"
#include "project/MediaFile.h"

namespace ConvertTest {

void WriteWav(const std::string& path, int channels, int frames, int bits, int rate, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> noise(-200, 200);
    const double full = std::ldexp(1.0, bits - 1) - 1.0;
    const int bytes = bits / 8;
    std::vector<uint8_t> pcm;
    pcm.reserve(size_t(frames) * channels * bytes);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) {
            const double x = 0.6 * std::sin(2 * M_PI * (220.0 + 110 * c) * i / rate);
            // The noise is drawn in 16-bit steps and shifted up, so at 24 bits 200 becomes 51200;
            // bits has to be 16 or more for the shift to be valid.
            const int32_t v = int32_t(std::lround(x * full)) + noise(random) * (1 << (bits - 16));
            for (int b = 0; b < bytes; ++b)
                pcm.push_back(uint8_t(uint32_t(v) >> (8 * b)));
        }
    Kivo::RIFF::CWaveFile out(wxString::FromUTF8(path), channels, bytes, uint32_t(rate), Kivo::RIFF::FormatCode_kPCM);
    ASSERT_TRUE(out.IsOk());
    out.WriteFrames(pcm.data(), frames);
}

CConvertFixture::CConvertFixture() = default;

CConvertFixture::~CConvertFixture()
{
    // The project goes first, so the caches are emptied when it no longer exists.
    m_project.reset();
    NAudio::ClearAudioCaches();
}

std::string CConvertFixture::MediaPath(int index) const
{
    return (m_dir / ("media" + std::to_string(index) + ".wav")).string();
}

int CConvertFixture::AddStroke(const SStrokeSpec& spec)
{
    const std::string path = MediaPath(m_media);
    // The seed follows the media counter, giving neighbouring files different noise that repeats
    // from run to run.
    WriteWav(path, spec.channels, spec.frames, spec.bits, spec.rate, unsigned(m_media + 1));
    ++m_media;
    const int media = m_project->AddMediaFile(Project::CMediaFile(wxString::FromUTF8(path)));
    // For 20000 frames the loop starts at 10000 and is 5000 long; -1 stands for no loop.
    const double loopStart = spec.loop ? spec.frames / 2.0 : -1.0;
    const double loopLength = spec.loop ? spec.frames / 4.0 : -1.0;
    return m_project->CreateStroke(media, spec.strength, spec.key, 0, 0.0, double(spec.frames), -1.0, -1.0, spec.loop,
                                   loopStart, loopLength, true, Project::ESearch::kUp, true);
}

}  // namespace ConvertTest
