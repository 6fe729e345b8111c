#pragma once
// Fitting a sound's names into the instrument's display fields: two 16-character lines,
// or one line of at most 104 pixels in the display font (condensed when needed).

#include <cstdint>
#include <string>

namespace Kivo::Codec {

struct SampleNameParts {
    std::wstring mainName;
    std::wstring subName;
    std::wstring auxName;
    int32_t revision = 0;
    int32_t category = 0;
    int32_t subCategory = 0;
};

struct NameFitResult {
    int32_t status = 3;   // 0 fits, 1 compressed, 2 truncated, 3 error
    std::wstring text;
};

enum class EWidthTable { Normal, Condensed };

// Pixel width of one character in the display font (0 outside 32..127).
int32_t CharacterWidth(wchar_t c, EWidthTable table);
// The longest prefix of at most maxWidth pixels; 2 when it is shorter than the text.
int32_t FitTextWidth(const std::wstring& text, int32_t maxWidth, EWidthTable table, std::wstring& out);
// Modes 0 and 1: two 16-character lines; mode 2: one line of 104 pixels. Returns the
// worst status of the results filled; 3 for an unknown mode.
int32_t FitName(int32_t mode, const SampleNameParts& parts, NameFitResult* first, NameFitResult* second);

std::wstring FormatInstrumentName(int32_t format, const std::wstring& main, const std::wstring& sub,
                                  const std::wstring& aux, int32_t revision);
std::wstring NameFitStatusText(int32_t status);

struct SRgb {
    uint8_t r, g, b;
    bool operator==(const SRgb&) const = default;
};
SRgb NameFitStatusColour(int32_t status);

class ParsedSampleName {
public:
    explicit ParsedSampleName(const std::wstring& text);
    const std::wstring& Source() const { return m_source; }
    const std::wstring& MainName() const { return m_main; }
    const std::wstring& SubName() const { return m_sub; }
    const std::wstring& AuxName() const { return m_aux; }
    int32_t VersionMajor() const { return m_major; }
    int32_t VersionMinor() const { return m_minor; }

private:
    void ReadVersion();
    std::wstring m_source, m_main, m_sub, m_aux;
    int32_t m_major = 0;
    int32_t m_minor = 0;
};

}  // namespace Kivo::Codec
