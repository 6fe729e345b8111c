/*
 * Finds the first reason why an audio file cannot be imported and passes it on. The checks go from
 * the outside in: kind of file, opening, size, container marks, and for WAV the chunks, which
 * DescribeWave reads from the same open stream. An empty string means that no problem was found.
 * AIFF files are checked no further than their first 12 bytes. RefuseAudioFile offers the reason
 * to the import run and falls back to a message box.
 */
#include "import/AudioFileCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>

#include <wx/filename.h>

#include "import/ImportSettings.h"
#include "kivo/app/UserPrompt.h"
#include "kivo/filesystem/SafeWrite.h"
#include "kivo/filesystem/InputFile.h"

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Assembled byte by byte, so neither host byte order nor alignment matters: 24 08 00 00 (hex)
// gives 0x824, or 2084. Widening each byte first keeps the shift by 24 out of signed int.
uint32_t Le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

wxString Bytes(uint64_t count) { return wxString::Format("%llu bytes", static_cast<unsigned long long>(count)); }

// The chunks of a RIFF WAVE file after its 12-byte header.
wxString DescribeWave(std::ifstream& in, uint64_t size)
{
    bool hasFormat = false, hasData = false;
    uint16_t format = 0, bits = 0;
    // dataSize is what the chunk header claims, dataHeld what the file really has after that
    // header.
    uint64_t dataSize = 0, dataHeld = 0;
    uint64_t pos = 12;
    // Stops once both chunks are found, when no whole chunk header is left, or when a read fails.
    // Each pass moves on by at least 8 bytes, so a length of 0 cannot hold it up.
    while (pos + 8 <= size && !(hasFormat && hasData)) {
        unsigned char header[8];
        in.seekg(std::streamoff(pos));
        if (!in.read(reinterpret_cast<char*>(header), 8))
            break;
        const uint32_t length = Le32(header + 4);
        if (std::memcmp(header, "fmt ", 4) == 0 && !hasFormat) {
            unsigned char fmt[26] = {};
            // 26 bytes reach just past the start of the sub-format at offset 24; what a shorter
            // chunk lacks stays zero.
            in.read(reinterpret_cast<char*>(fmt), std::streamsize(std::min<uint32_t>(length, sizeof fmt)));
            // The bit depth ends at byte 16, so a shorter chunk does not count as a format
            // description.
            hasFormat = length >= 16;
            format = Le16(fmt);
            bits = Le16(fmt + 14);
            // An extensible header names its encoding in the first two bytes of its sub-format.
            if (format == kFormatExtensible && length >= 26 && Le16(fmt + 24) != kFormatPcm &&
                Le16(fmt + 24) != kFormatFloat)
                bits = 0;
        } else if (std::memcmp(header, "data", 4) == 0 && !hasData) {
            hasData = true;
            dataSize = length;
            dataHeld = size - (pos + 8);
        }
        // Chunks are padded to an even length: one of 5 bytes at 12 puts the next at 12 + 8 + 5 +
        // 1 = 26. The 64-bit sum keeps a length near 4 GiB from wrapping.
        pos += 8 + uint64_t(length) + (length & 1);
    }
    if (!hasFormat)
        return "it has no format description (no 'fmt ' chunk): the file is damaged";
    // Both cases are refused; bits was set to 0 above for a sub-format that is neither PCM nor
    // float, which selects the wording for compressed audio.
    if (format == kFormatExtensible)
        return bits ? wxString::Format("%d-bit WAVE_FORMAT_EXTENSIBLE is not supported: save it as plain PCM WAV",
                                       int(bits))
                    : wxString("compressed WAVE_FORMAT_EXTENSIBLE audio is not supported: save it as plain PCM WAV");
    if (format != kFormatPcm && format != kFormatFloat)
        return wxString::Format("WAV encoding %d (compressed audio) is not supported: save it as plain PCM WAV",
                                int(format));
    if (!hasData)
        return "it holds no audio (no 'data' chunk): the file is damaged";
    if (dataSize > dataHeld)
        return wxString::Format("its header claims %s of audio but the file holds only %s: the file is cut short "
                                "or damaged",
                                Bytes(dataSize), Bytes(dataHeld));
    if (dataSize == 0)
        return "it holds no audio";
    return wxString();
}

}  // namespace

wxString DescribeAudioFileProblem(const wxString& path)
{
    // A pipe or a device would block the read below or never end.
    const Kivo::FileSystem::SInputFile input =
        Kivo::FileSystem::CheckInputFile(path, std::numeric_limits<uint64_t>::max());
    if (input.result == Kivo::FileSystem::EInputFile::kNotRegular)
        return "it is not a regular file";
    std::ifstream in(static_cast<const char*>(path.fn_str()), std::ios::binary);
    if (!in) {
        // Copied at once, since the FileExists call below may change errno.
        const int error = errno;
        return wxFileName::FileExists(path) || error != ENOENT
                   ? "the file cannot be read (" + Kivo::FileSystem::SystemErrorText(error) + ")"
                   : wxString("the file does not exist");
    }
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (end < 0)
        return "the file cannot be read";
    const uint64_t size = uint64_t(end);
    if (size == 0)
        return "the file is empty (0 bytes)";
    unsigned char head[12] = {};
    in.seekg(0);
    in.read(reinterpret_cast<char*>(head), sizeof head);
    // Comes out false for a file under 12 bytes or a short read, so the marks are not compared
    // against the zero filling.
    const bool whole = size >= sizeof head && in.gcount() == std::streamsize(sizeof head);
    const wxString ext = wxFileName(path).GetExt().Lower();
    if (ext == "wav") {
        if (!whole || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
            return "it is not a WAV file";
        return DescribeWave(in, size);
    }
    if (ext == "aif" || ext == "aiff") {
        if (!whole || std::memcmp(head, "FORM", 4) != 0 ||
            (std::memcmp(head + 8, "AIFF", 4) != 0 && std::memcmp(head + 8, "AIFC", 4) != 0))
            return "it is not an AIFF file";
    }
    // Reached by an AIFF file with the right marks and by a file with any other extension, whose
    // content is not judged.
    return wxString();
}

void RefuseAudioFile(IImportProgress* sink, const wxString& path, const wxString& fallbackReason,
                     const wxString& boxText, const wxString& caption)
{
    wxString reason = DescribeAudioFileProblem(path);
    if (reason.empty())
        reason = fallbackReason;
    // The reason goes only to the sink; the box shows boxText alone.
    if (sink && sink->OnFileRefused(path, reason))
        return;
    Kivo::GetUserPrompt().MessageBox(boxText, caption, wxOK | wxICON_ERROR);
}
