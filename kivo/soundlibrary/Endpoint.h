#pragma once
// Where the engine made by CSoundLibrary::GetInstance fetches the index from. The program
// uses the built-in address; test mains point it at a closed loopback port before anything
// asks for the engine, so nothing run by a test reaches the network. Header-only, so the
// test mains can set it without linking the library.

#include <atomic>

namespace Kivo::SoundLibrary {

// The root of the library store; the index is "ostrel_sound_libraries.xml" below it.
inline constexpr const char* kLibraryEndpoint = "https://vask-sound-libraries.s3.amazonaws.com/";

namespace Detail {
inline std::atomic<const char*> g_endpointOverride{nullptr};
}

// The text must outlive the process's use of it (a literal). Null restores the built-in one.
inline void SetDefaultEndpoint(const char* endpoint)
{
    Detail::g_endpointOverride.store(endpoint, std::memory_order_release);
}

inline const char* GetDefaultEndpoint()
{
    const char* endpoint = Detail::g_endpointOverride.load(std::memory_order_acquire);
    return endpoint ? endpoint : kLibraryEndpoint;
}

}  // namespace Kivo::SoundLibrary
