#pragma once
// Projects built through the project API over generated WAV files, with a stroke cache
// whose background renderer never runs (its timer is on a manual clock).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "audio/ProjectAudio.h"
#include "audio/StrokeCache.h"
#include "kivo/app/ManualClock.h"
#include "kivo/app/Services.h"
#include "project/Project.h"
#include "tests/support/TestSupport.h"

namespace ConvertTest {


struct SStrokeSpec {
    int key = 60;
    int channels = 1;
    int frames = 20000;
    int bits = 16;
    int rate = 44100;
    bool loop = false;
    double strength = 0.5;
};

// Writes a WAV of a sine with a little noise; samples scaled to the depth.
void WriteWav(const std::string& path, int channels, int frames, int bits, int rate, unsigned seed);

class CConvertFixture : public ::testing::Test {
protected:
    CConvertFixture();
    ~CConvertFixture() override;

    // A stroke on a new media file at the key (its zone made there); answers its id.
    int AddStroke(const SStrokeSpec& spec);
    std::string MediaPath(int index) const;

    VaskTest::CScratchDir m_dir;
    Kivo::CManualClock m_clock;
    Kivo::TScopedService<Kivo::IClock> m_installClock{m_clock};
    NAudio::CStrokeCache m_cache;
    std::unique_ptr<Project::CProject> m_project = std::make_unique<Project::CProject>();
    int m_media = 0;
};

}  // namespace ConvertTest
