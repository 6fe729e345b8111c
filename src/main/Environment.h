#pragma once
// The two settings an unattended run of the program (CI, the end-to-end scripts) takes from
// the environment; the program reads nothing else from it.
//   VASK_AUDIO_BACKEND=null     the null audio backend instead of the sound card
//   VASK_SOUND_LIBRARY_URL=URL  the sound library's endpoint instead of the built-in one

#include <string>

struct SEnvironmentSettings {
    bool nullAudio = false;
    std::string libraryUrl;  // empty: the built-in endpoint
};

// Read once at start-up.
SEnvironmentSettings ReadEnvironment();
