// Where the project reader's bytes come from: the file, checked for plain ASCII while each step
// is still in the cache, or bytes given in memory; other encodings decoded to UTF-8 once.

#include "project/FileReader.h"

#include <cstring>
#include <new>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <wx/filefn.h>

#include "kivo/filesystem/InputFile.h"

#include "project/FilePaths.h"
#include "project/TextDecode.h"

namespace Project {

namespace {

bool IsPlainAsciiTail(const uint8_t* p, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        if (p[i] >= 0x80 || p[i] == '\r' || p[i] == 0) {
            return false;
        }
    }
    return true;
}

#if defined(__x86_64__)
// As IsPlainAscii, 128 bytes a step on AVX2.
__attribute__((target("avx2"))) bool IsPlainAsciiWide(const uint8_t* p, size_t size)
{
    size_t i = 0;
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i zero = _mm256_setzero_si256();
    for (; i + 128 <= size; i += 128) {
        __m256i bad = zero;
        for (size_t k = 0; k < 128; k += 32) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + k));
            // The high bit marks a byte outside ASCII; the compares mark the two others.
            bad = _mm256_or_si256(bad, _mm256_or_si256(v, _mm256_or_si256(_mm256_cmpeq_epi8(v, cr),
                                                                           _mm256_cmpeq_epi8(v, zero))));
        }
        if (_mm256_movemask_epi8(bad) != 0) {
            return false;
        }
    }
    return IsPlainAsciiTail(p + i, size - i);
}
#endif

// True when every byte is ASCII other than a carriage return or a NUL: the usual file, which is
// then UTF-8 with plain lines, found in one pass.
bool IsPlainAscii(const uint8_t* p, size_t size)
{
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) {
        return IsPlainAsciiWide(p, size);
    }
#endif
    size_t i = 0;
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i zero = _mm_setzero_si128();
    for (; i + 64 <= size; i += 64) {
        __m128i bad = zero;
        for (size_t k = 0; k < 64; k += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + k));
            // The high bit marks a byte outside ASCII; the compares mark the two others.
            bad = _mm_or_si128(bad, _mm_or_si128(v, _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, zero))));
        }
        if (_mm_movemask_epi8(bad) != 0) {
            return false;
        }
    }
#endif
    return IsPlainAsciiTail(p + i, size - i);
}

}  // namespace

CFileReader::CFileReader(const wxString& path) : m_path(path) {}

int CFileReader::OpenForRead(SFileStamp* stamp)
{
    m_openError.clear();
    m_fromMemory = false;
    m_haveCwd = false;
    m_cwdUtf8State = 0;
    CFileBytes bytes;
    // Each step of the file is looked at while it is still in the cache.
    bool plain = true;
    auto look = [&plain, stamp](const uint8_t* p, size_t n) {
        plain = plain && IsPlainAscii(p, n);
        if (stamp) {
            stamp->Add(p, n);
        }
    };
    Kivo::FileSystem::SInputFile opened;
    const bool read =
        Kivo::FileSystem::ReadInputFileInto(m_path, kMaxProjectFileBytes, bytes, m_openError, look, &opened);
    m_refused = opened.result == Kivo::FileSystem::EInputFile::kRefused;
    if (stamp) {
        stamp->m_exists = opened.result != Kivo::FileSystem::EInputFile::kMissing;
        stamp->m_readable = read;
    }
    if (!read) {
        return opened.result == Kivo::FileSystem::EInputFile::kMissing ? kFileNotFound : kFileOpenError;
    }
    try {
        TakeBytes(std::move(bytes), plain ? 1 : 0);
    } catch (const std::bad_alloc&) {
        m_content = CFileBytes();
        m_start = m_cursor = 0;
        m_openError = "Out of memory";
        return kFileOpenError;
    }
    return kFileOk;
}

void CFileReader::OpenFromBytes(const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    m_fromMemory = true;
    m_refused = false;
    m_haveCwd = false;
    m_cwdUtf8State = 0;
    TakeBytes(CFileBytes(p, p + size));
}

void CFileReader::TakeBytes(CFileBytes&& bytes, int plain)
{
    const uint8_t* p = bytes.data();
    const size_t size = bytes.size();
    if (plain < 0 ? IsPlainAscii(p, size) : plain == 1) {
        m_content = std::move(bytes);
        m_start = 0;
        m_cursor = 0;
        m_plainLines = true;
        return;
    }
    const bool wideMark = (size >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) ||
                          (size >= 4 && p[0] == 0 && p[1] == 0 && p[2] == 0xFE && p[3] == 0xFF);
    const size_t skip = (size >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) ? 3 : 0;
    if (!wideMark && IsUtf8Strict(p + skip, size - skip)) {
        m_content = std::move(bytes);
        m_start = skip;
    } else if (!wideMark) {
        // Not UTF-8: ISO-8859-1, every byte (a mark's included) its own character.
        size_t high = 0;
        for (size_t i = 0; i < size; ++i) {
            high += p[i] >> 7;
        }
        CFileBytes text;
        text.reserve(size + high);
        for (size_t i = 0; i < size; ++i) {
            if (p[i] < 0x80) {
                text.push_back(p[i]);
            } else {
                text.push_back(static_cast<uint8_t>(0xC0 | p[i] >> 6));
                text.push_back(static_cast<uint8_t>(0x80 | (p[i] & 0x3F)));
            }
        }
        m_content = std::move(text);
        m_start = 0;
    } else {
        std::vector<uint8_t> text;
        AppendUtf8(DecodeProjectText(p, size), text);
        m_content.assign(text.begin(), text.end());
        m_start = 0;
    }
    m_cursor = m_start;
    m_plainLines = m_content.empty() || (!std::memchr(m_content.data(), '\r', m_content.size()) &&
                                         !std::memchr(m_content.data(), 0, m_content.size()));
}

const wxString& CFileReader::GetWorkingFolder()
{
    if (!m_haveCwd) {
        m_cwd = m_fromMemory ? wxGetCwd() : ResolvedFolderOf(m_path);
        m_haveCwd = true;
    }
    return m_cwd;
}

const std::string* CFileReader::GetWorkingFolderUtf8()
{
    if (m_cwdUtf8State == 0) {
        const std::wstring& wide = GetWorkingFolder().ToStdWstring();
        m_cwdUtf8State = 1;
        for (wchar_t c : wide) {
            const auto cp = static_cast<uint32_t>(c);
            if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                m_cwdUtf8State = -1;
            }
        }
        if (m_cwdUtf8State == 1) {
            std::vector<uint8_t> bytes;
            AppendUtf8(wide, bytes);
            m_cwdUtf8.assign(bytes.begin(), bytes.end());
        }
    }
    return m_cwdUtf8State == 1 ? &m_cwdUtf8 : nullptr;
}

}  // namespace Project
