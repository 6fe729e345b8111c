#pragma once
// Name hash of sound and media names, and the 8-bit text it is computed over.
// Names are hashed over their Windows-1252 bytes whatever the process locale, so a
// hash computed here matches the instrument's on every platform.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Tumo {

// MurmurHash2 variant: seed 0, h starts at the byte length, 4-byte blocks are read
// big-endian; never returns 0 (a result of 0 becomes 1).
uint32_t MurmurHash2(const void* data, size_t length);
// Over a zero-terminated 8-bit text.
uint32_t MurmurHash2(const char* text);
inline uint32_t MurmurHash2(std::string_view bytes) { return MurmurHash2(bytes.data(), bytes.size()); }

// Converts wide text (UTF-32 on this platform, UTF-16 code units elsewhere) to
// Windows-1252. Returns false, leaving out empty, when a character has no
// Windows-1252 form.
bool WideToWindows1252(std::wstring_view text, std::string& out);
// The same from UTF-8; malformed UTF-8 also gives false.
bool Utf8ToWindows1252(std::string_view text, std::string& out);

// The same conversion, putting "?" for every character without a Windows-1252 form
// (a surrogate pair counts as one character).
std::string WideToWindows1252Replacing(std::wstring_view text);
// Windows-1252 bytes to wide text; the five unassigned bytes become U+FFFD.
std::wstring Windows1252ToWide(std::string_view bytes);

// Hash of a name given as wide text; a name that Windows-1252 cannot represent is
// hashed as the empty text.
uint32_t HashName(std::wstring_view name);

}  // namespace Tumo
