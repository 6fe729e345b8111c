// Where the project reader's bytes come from: the file, checked for plain ASCII while each step
// is still in the cache, or bytes given in memory; other encodings decoded to UTF-8 once.

#include "project/FileReader.h"

#include <algorithm>
#include <cerrno>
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

int CFileReader::OpenForRead()
{
    using namespace Kivo::FileSystem;
    m_openError.clear();
    m_fromMemory = false;
    m_haveCwd = false;
    m_cwdUtf8State = 0;
    m_file.reset();
    m_streaming = false;
    m_windowAt = 0;
    m_tail.clear();
    const SInputFile check = CheckInputFile(m_path, kMaxProjectFileBytes);
    if (check.result != EInputFile::kOk) {
        m_openError = DescribeInputFile(check, kMaxProjectFileBytes);
        return check.result == EInputFile::kMissing ? kFileNotFound : kFileOpenError;
    }
    if (check.size <= Kivo::FileSystem::kInputChunkBytes) {
        return ReadWhole();
    }
    std::unique_ptr<std::FILE, SCloseFile> file(std::fopen(m_path.fn_str(), "rb"));
    if (!file) {
        m_openError = wxString::Format("Could not open file: %s", std::strerror(errno));
        return kFileOpenError;
    }
    // The whole file in steps through one buffer, looked at for plain ASCII: the usual file,
    // which is then read again through the window.
    bool plain = true;
    uint64_t got = 0;
    try {
        m_content.resize(Kivo::FileSystem::kInputChunkBytes);
    } catch (const std::bad_alloc&) {
        m_openError = "Out of memory";
        return kFileOpenError;
    }
    while (plain && got < check.size) {
        const size_t want = static_cast<size_t>(std::min<uint64_t>(Kivo::FileSystem::kInputChunkBytes, check.size - got));
        const size_t n = std::fread(m_content.data(), 1, want, file.get());
        plain = IsPlainAscii(m_content.data(), n);
        got += n;
        if (n < want) {
            break;
        }
    }
    if (std::ferror(file.get())) {
        m_openError = "Could not read file";
        return kFileOpenError;
    }
    if (!plain) {
        return ReadWhole();
    }
    std::rewind(file.get());
    m_file = std::move(file);
    m_fileSize = got;
    m_fileRead = 0;
    m_content.clear();
    m_start = m_cursor = 0;
    m_plainLines = true;
    m_streaming = true;
    Slide();
    return kFileOk;
}

int CFileReader::ReadWhole()
{
    CFileBytes bytes;
    // Each step of the file is looked at while it is still in the cache.
    bool plain = true;
    auto look = [&plain](const uint8_t* p, size_t n) { plain = plain && IsPlainAscii(p, n); };
    if (!Kivo::FileSystem::ReadInputFileInto(m_path, kMaxProjectFileBytes, bytes, m_openError, look)) {
        const bool missing =
            Kivo::FileSystem::CheckInputFile(m_path, kMaxProjectFileBytes).result == Kivo::FileSystem::EInputFile::kMissing;
        return missing ? kFileNotFound : kFileOpenError;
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

void CFileReader::Slide()
{
    // What is left of the window and the bytes read past it move to the front, then steps of
    // the file follow until the window holds kLookahead bytes up to a '\n', or the file ends.
    const size_t keep = m_content.size() - m_cursor;
    std::memmove(m_content.data(), m_content.data() + m_cursor, keep);
    m_windowAt += m_cursor;
    m_cursor = 0;
    size_t size = keep;
    m_content.resize(size + m_tail.size());
    if (!m_tail.empty()) {
        std::memcpy(m_content.data() + size, m_tail.data(), m_tail.size());
        size += m_tail.size();
        m_tail.clear();
    }
    for (;;) {
        bool more = m_fileRead < m_fileSize;
        if (more) {
            const size_t want = static_cast<size_t>(std::min<uint64_t>(Kivo::FileSystem::kInputChunkBytes, m_fileSize - m_fileRead));
            m_content.resize(size + want);
            size_t n = std::fread(m_content.data() + size, 1, want, m_file.get());
            // A file changed since it was found plain ends before the step, one cut short
            // or unreadable where its bytes end.
            if (!IsPlainAscii(m_content.data() + size, n)) {
                n = 0;
            }
            if (n < want) {
                m_fileSize = m_fileRead + n;
            }
            size += n;
            m_fileRead += n;
            more = m_fileRead < m_fileSize;
        }
        m_content.resize(size);
        if (!more) {
            m_streaming = false;
            return;
        }
        const auto* data = m_content.data();
        const auto* nl = size > 0 ? static_cast<const uint8_t*>(memrchr(data, '\n', size)) : nullptr;
        if (nl && static_cast<size_t>(nl - data) + 1 >= kLookahead) {
            const size_t window = static_cast<size_t>(nl - data) + 1;
            m_tail.assign(data + window, data + size);
            m_content.resize(window);
            return;
        }
    }
}

void CFileReader::Rewind()
{
    if (m_windowAt == 0) {
        m_cursor = m_start;
        return;
    }
    // The window has moved on: the file is read again from its start.
    std::rewind(m_file.get());
    m_fileRead = 0;
    m_windowAt = 0;
    m_content.clear();
    m_tail.clear();
    m_cursor = m_start = 0;
    m_streaming = true;
    Slide();
}

void CFileReader::OpenFromBytes(const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    m_file.reset();
    m_streaming = false;
    m_windowAt = 0;
    m_tail.clear();
    m_fromMemory = true;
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
