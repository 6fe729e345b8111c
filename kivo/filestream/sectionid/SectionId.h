#pragma once
// Identifiers of the sections of a sample file (formats 1 to 4, format 3 in
// variants A and B) and the recognition of a file's format.

#include <cstdint>

namespace Kivo::FileStream {

// A section tag as an integer: characters shifted in one by one, first one most
// significant ("hdr" is 0x686472).
constexpr int32_t SectionTag(const char* text)
{
    uint32_t v = 0;
    for (int i = 0; text[i] != 0 && i < 4; ++i)
        v = (v << 8) | static_cast<uint8_t>(text[i]);
    return static_cast<int32_t>(v);
}

struct SSectionId {
    int32_t tag = 0;
    int32_t version = 0;
    int32_t length = -1;  // fixed body length, -1 when any length is allowed

    constexpr SSectionId() = default;
    constexpr SSectionId(int32_t t, int32_t v) : tag(t), version(v) {}
    constexpr SSectionId(int32_t t, int32_t v, int32_t len) : tag(t), version(v), length(len) {}
    constexpr bool operator==(const SSectionId&) const = default;
};

inline constexpr int32_t kTagVRS = SectionTag("VRS");
inline constexpr int32_t kTagVSMP = SectionTag("VSMP");
inline constexpr int32_t kTagHdr = SectionTag("hdr");
inline constexpr int32_t kTagCat = SectionTag("cat");
inline constexpr int32_t kTagMap = SectionTag("map");
inline constexpr int32_t kTagSty = SectionTag("sty");
inline constexpr int32_t kTagPar = SectionTag("par");
inline constexpr int32_t kTagStk = SectionTag("stk");
inline constexpr int32_t kTagMeta = SectionTag("meta");

enum class EFormat3Variant { A, B };

// The identifiers one format uses, one per section class.
struct SFormatSectionIds {
    SSectionId vsmp;      // file header
    SSectionId common;    // "hdr"
    SSectionId category;  // "cat"
    SSectionId map;       // "map"
    SSectionId preset;    // "sty"
    SSectionId program;   // "par"
    SSectionId stroke;    // "stk"
    SSectionId meta;      // "meta"
};

// The identifiers of a format (1 to 4); the variant matters in format 3 only.
// Any other format number selects format 3, variant B.
const SFormatSectionIds& GetSectionIds(int format, EFormat3Variant variant = EFormat3Variant::B);

enum class ESectionMatch { Ok, WrongTag, WrongVersion, WrongLength };

// Compares a section header read from a file with the expected identifier:
// tag first, then version, then the length unless the expected length is -1.
ESectionMatch MatchSection(const SSectionId& expected, const SSectionId& read);

// The format (1 to 4) named by a file's first identifier, 0 when unknown.
int DetectFormat(const SSectionId& first);

// Format 3 is variant A when the key-map section has version 12.
EFormat3Variant DetectFormat3Variant(int32_t mapVersion);

}  // namespace Kivo::FileStream
