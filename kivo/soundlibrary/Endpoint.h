#pragma once
// Where the engine made by CSoundLibrary::GetInstance fetches the index from: the endpoint in
// the services registry's slot, or the built-in address while none is installed. The program
// installs one when its environment names another (src/main/Services.cpp); test mains install
// a closed loopback port before anything asks for the engine, so nothing run by a test
// reaches the network. Header-only, so the test mains can install it without linking the
// library.

#include <string>

#include "kivo/app/Services.h"

namespace Kivo::SoundLibrary {

// The root of the library store; the index is "ostrel_sound_libraries.xml" below it.
inline constexpr const char* kLibraryEndpoint = "https://vask-sound-libraries.s3.amazonaws.com/";

// Another root for the store. Whoever installs it keeps it alive while it is installed.
struct SLibraryEndpoint {
    std::string url;
};

// The installed endpoint's root, or the built-in one when none (or an empty one) is installed.
inline const char* GetDefaultEndpoint()
{
    const SLibraryEndpoint* endpoint = Kivo::TService<const SLibraryEndpoint>::Get();
    return endpoint && !endpoint->url.empty() ? endpoint->url.c_str() : kLibraryEndpoint;
}

}  // namespace Kivo::SoundLibrary
