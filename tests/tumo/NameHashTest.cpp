/*
 * Pins the name hash and the Windows-1252 conversions it rests on. HashName turns a wide name into
 * code page bytes and hashes those with MurmurHash2, so a change in either step changes the hash
 * of a name. The strict conversions report failure for text the code page can't hold, while the
 * replacing form puts a question mark there and goes on. The tests share no state and can run in
 * any order.
 */
#include <gtest/gtest.h>

#include "tumo/NameHash.h"

namespace {

TEST(NameHash, GoldenValues)
{
    // The lengths 0, 3, 4 and 5 cover no input, a tail without a full four-byte word, one full
    // word, and a word with one byte left over.
    struct {
        const char* text;
        uint32_t hash;
    } cases[] = {
        {"", 0x1u},
        {"abc", 0x13577C9Bu},
        {"abcd", 0xA71AB2C5u},
        {"abcde", 0x6F5506FCu},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Tumo::MurmurHash2(c.text), c.hash) << c.text;
        EXPECT_EQ(Tumo::MurmurHash2(std::string_view(c.text)), c.hash) << c.text;
    }
}

TEST(NameHash, HighBytesAreUnsigned)
{
    // The same bytes hash alike whatever the signedness of char; differs from ASCII.
    const char s[] = {'\xE9', 't', 'u', 'd', 'e', 0};
    EXPECT_EQ(Tumo::MurmurHash2(s), Tumo::MurmurHash2(reinterpret_cast<const unsigned char*>(s), 5));
    EXPECT_NE(Tumo::MurmurHash2(s), Tumo::MurmurHash2("etude"));
}

TEST(Windows1252, ConvertsWideAndUtf8)
{
    struct {
        std::wstring wide;
        std::string utf8;
        bool ok;
        std::string bytes;
    } cases[] = {
        {L"Piano 1.0", "Piano 1.0", true, "Piano 1.0"},
        {L"\u00E9t\u00E9", "\xC3\xA9t\xC3\xA9", true, "\xE9t\xE9"},
        {L"\u20AC \u2122 \u0178", "\xE2\x82\xAC \xE2\x84\xA2 \xC5\xB8", true, "\x80 \x99 \x9F"},
        {L"\u0100", "\xC4\x80", false, ""},   // outside the code page
        {L"\u0081", "\xC2\x81", false, ""},   // a C1 control, unassigned in the code page
        {L"\u65E5", "\xE6\x97\xA5", false, ""},
    };
    for (const auto& c : cases) {
        // Starting from "x" shows that the output is replaced, not appended to, and that a failed
        // conversion leaves it empty.
        std::string fromWide = "x";
        EXPECT_EQ(Tumo::WideToWindows1252(c.wide, fromWide), c.ok);
        EXPECT_EQ(fromWide, c.bytes);
        std::string fromUtf8 = "x";
        EXPECT_EQ(Tumo::Utf8ToWindows1252(c.utf8, fromUtf8), c.ok);
        EXPECT_EQ(fromUtf8, c.bytes);
    }
}

TEST(Windows1252, RejectsMalformedUtf8)
{
    // In turn: a lead byte with nothing after it, an overlong form, a stray continuation byte, a
    // three-byte sequence cut short, and a byte that UTF-8 doesn't use.
    for (std::string bad : {std::string("\xC3"), std::string("\xC0\xAF"), std::string("a\x80"),
                            std::string("\xE2\x82"), std::string("\xFF")}) {
        std::string out;
        EXPECT_FALSE(Tumo::Utf8ToWindows1252(bad, out)) << bad.size();
    }
}

TEST(NameHash, HashNameUsesCodePageAndEmptyForUnrepresentable)
{
    EXPECT_EQ(Tumo::HashName(L"\u00E9"), Tumo::MurmurHash2("\xE9"));
    EXPECT_EQ(Tumo::HashName(L"\u65E5.wav"), Tumo::MurmurHash2(""));
    // Two different names outside the code page share one hash, so equal hashes don't prove equal
    // names.
    EXPECT_EQ(Tumo::HashName(L"\u65E5.wav"), Tumo::HashName(L"\u0100.wav"));
}

}  // namespace

TEST(Windows1252, ReplacingFormAndReverse)
{
    const struct {
        std::wstring wide;
        std::string bytes;
    } cases[] = {
        {L"Grand Piano", "Grand Piano"},
        {L"Caf\u00e9 \u20ac5", "Caf\xe9 \x80" "5"},
        {L"\u0416ar", "?ar"},         // Cyrillic: no Windows-1252 form
        {L"a\U0001F3B9b", "a?b"},     // outside the BMP: one character, one "?"
        {L"\u201cq\u201d", "\x93q\x94"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.bytes, Tumo::WideToWindows1252Replacing(c.wide));
        std::string strict;
        // The strict form must fail exactly where a replacement was made. Reading that from the
        // '?' works because no input here contains a question mark of its own.
        EXPECT_EQ(c.bytes.find('?') == std::string::npos, Tumo::WideToWindows1252(c.wide, strict));
    }
    // Every assigned byte goes to wide text and back unchanged.
    std::string all;
    for (int b = 1; b < 256; ++b)
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D)
            all.push_back(static_cast<char>(b));
    EXPECT_EQ(all, Tumo::WideToWindows1252Replacing(Tumo::Windows1252ToWide(all)));
    // An unassigned byte becomes U+FFFD, which has no way back, hence the five values left out of
    // the round trip above.
    EXPECT_EQ(std::wstring(L"\u20ac\ufffd"), Tumo::Windows1252ToWide("\x80\x81"));
}
