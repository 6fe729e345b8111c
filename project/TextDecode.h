#pragma once
// Decoding of project file bytes: byte-order marks for UTF-8, UTF-16 and UTF-32, else
// UTF-8, and ISO-8859-1 when the bytes are not valid UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Project {

std::wstring DecodeProjectText(const unsigned char* data, size_t size);

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF); false on any error.
bool DecodeUtf8Strict(const unsigned char* data, size_t size, std::wstring& out);

// The check of DecodeUtf8Strict without the decoding.
bool IsUtf8Strict(const unsigned char* data, size_t size);

// Code points (none of them a surrogate, none above U+10FFFF) as UTF-8, appended to out.
void AppendUtf8(const std::wstring& text, std::vector<uint8_t>& out);

}  // namespace Project
