/*
 * Turns files into byte vectors and back, so a test can alter or shorten a fixture in memory and
 * give the result to a stream as a scratch file.
 */
#pragma once
// Helpers of the file-stream tests: fixture bytes and scratch files.

#include <filesystem>
#include <vector>

#include <wx/string.h>

#include "tests/support/TestSupport.h"

namespace FileStreamTest {

using Bytes = std::vector<unsigned char>;

inline Bytes Fixture(const char* name)
{
    return VaskTest::ReadBytes(VaskTest::DataDir() / name);
}

inline wxString Put(const VaskTest::CScratchDir& dir, const std::string& name, const Bytes& bytes)
{
    const auto path = dir / name;
    VaskTest::WriteBytes(path, bytes);
    return wxString(path.string());
}

// An n beyond the end gives all of b.
inline Bytes Prefix(const Bytes& b, size_t n)
{
    return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::min(n, b.size())));
}

}  // namespace FileStreamTest
