#include <gtest/gtest.h>

#include <wx/memconf.h>

#include "kivo/app/AudioSettings.h"
#include "kivo/app/Services.h"
#include "kivo/app/Sleep.h"

// The stored values under "/Global", their defaults, and the level that is always 0.8.
TEST(AudioSettings, ReadsTheGlobalGroupAndStoresTheDefaultLevel)
{
    wxMemoryConfig config;
    Kivo::CConfigAudioSettings settings(config);
    EXPECT_EQ(settings.GetRecordThreshold(), -40.0f);
    EXPECT_EQ(settings.GetRecordTrig(), 0);
    config.Write("/Global/RecordThreshold", -22.5);
    config.Write("/Global/RecordTrig", 1L);
    EXPECT_EQ(settings.GetRecordThreshold(), -22.5f);
    EXPECT_EQ(settings.GetRecordTrig(), 1);
    settings.ResetAudioLevel(0.3f);
    EXPECT_EQ(config.ReadDouble("/Global/AudioLevel", 0.0), 0.8);
    EXPECT_EQ(settings.GetDefaultAudioLevel(), 0.8f);
}

TEST(AudioSettings, TheInstalledSettingsAndSleeperAreUsed)
{
    Kivo::CMemoryAudioSettings memory;
    memory.m_recordThreshold = -10.0f;
    Kivo::TScopedService<Kivo::IAudioSettings> install(memory);
    EXPECT_EQ(Kivo::GetAudioSettings().GetRecordThreshold(), -10.0f);

    struct SCounting : Kivo::ISleeper {
        void SleepMillis(int ms) override { total += ms; }
        int total = 0;
    } sleeper;
    Kivo::TScopedService<Kivo::ISleeper> installSleeper(sleeper);
    Kivo::SleepMillis(5);
    Kivo::SleepMillis(1);
    EXPECT_EQ(sleeper.total, 6);
}
