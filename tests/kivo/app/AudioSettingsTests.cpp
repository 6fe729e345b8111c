/*
 * Checks the in-memory audio settings first on their own and then through the service lookup. A
 * TScopedService guard installs an object, and the free functions GetAudioSettings and SleepMillis
 * reach it while the guard lives.
 */
#include <gtest/gtest.h>

#include "kivo/app/AudioSettings.h"
#include "kivo/app/Services.h"
#include "kivo/app/Sleep.h"

// The stand-in's defaults, and the level that reset always brings back to 0.8.
TEST(AudioSettings, MemorySettingsResetTheLevelToTheDefault)
{
    Kivo::CMemoryAudioSettings settings;
    EXPECT_EQ(settings.GetRecordThreshold(), -40.0f);
    EXPECT_EQ(settings.GetRecordTrig(), 0);
    settings.m_audioLevel = 0.3f;
    settings.ResetAudioLevel();
    EXPECT_EQ(settings.m_audioLevel, 0.8f);
    EXPECT_EQ(settings.GetDefaultAudioLevel(), 0.8f);
}

TEST(AudioSettings, TheInstalledSettingsAndSleeperAreUsed)
{
    Kivo::CMemoryAudioSettings memory;
    memory.m_recordThreshold = -10.0f;
    Kivo::TScopedService<Kivo::IAudioSettings> install(memory);
    EXPECT_EQ(Kivo::GetAudioSettings().GetRecordThreshold(), -10.0f);

    // Adds up the requested milliseconds instead of waiting, so 5 + 1 gives 6 and the test costs
    // no real time.
    struct SCounting : Kivo::ISleeper {
        void SleepMillis(int ms) override { total += ms; }
        int total = 0;
    } sleeper;
    Kivo::TScopedService<Kivo::ISleeper> installSleeper(sleeper);
    Kivo::SleepMillis(5);
    Kivo::SleepMillis(1);
    EXPECT_EQ(sleeper.total, 6);
}
