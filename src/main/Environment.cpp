/*
 * Builds the start-up settings from two environment variables; an unset one leaves its field at
 * the default.
 */
#include "src/main/Environment.h"

#include <cstdlib>

SEnvironmentSettings ReadEnvironment()
{
    SEnvironmentSettings settings;
    const char* audio = std::getenv("VASK_AUDIO_BACKEND");
    settings.nullAudio = audio && std::string(audio) == "null";
    if (const char* url = std::getenv("VASK_SOUND_LIBRARY_URL"))
        settings.libraryUrl = url;
    return settings;
}
