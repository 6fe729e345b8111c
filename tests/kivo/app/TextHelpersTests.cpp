#include <gtest/gtest.h>

#include "kivo/app/TextHelpers.h"

TEST(TextHelpers, CapitalizeWords)
{
    const std::pair<const char*, const char*> cases[] = {
        {"deep strings", "Deep Strings"},
        {"", ""},
        {"3 voices", "3 Voices"},
        {"a  b", "A  b"},
        {" lead in", " lead In"},
        {"ALREADY up", "ALREADY Up"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Kivo::CapitalizeWords(in), out) << in;
    // Only a to z change: a non-ASCII letter stays as it is.
    EXPECT_EQ(Kivo::CapitalizeWords(wxString::FromUTF8("\xc3\xa9t\xc3\xa9 x")),
              wxString::FromUTF8("\xc3\xa9t\xc3\xa9 X"));
}

TEST(TextHelpers, Utf8ToWideDecodes)
{
    EXPECT_EQ(Kivo::Utf8ToWide("Grand Piano"), L"Grand Piano");
    EXPECT_EQ(Kivo::Utf8ToWide("\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9"), L"\u00e9\u20ac\U0001F3B9");
    EXPECT_EQ(Kivo::Utf8ToWide(static_cast<const char*>(nullptr)), L"");
    EXPECT_EQ(Kivo::Utf8ToWide(std::string("a\0b", 3)), std::wstring(L"a\0b", 3));
}

TEST(TextHelpers, Utf8ToWideReplacesMalformedSequences)
{
    struct Case {
        std::string in;
        std::wstring out;
    };
    const Case cases[] = {
        {"a\xff" "b", L"a\uFFFDb"},                 // invalid byte
        {"\xc0\xaf", L"\uFFFD\uFFFD"},              // overlong lead byte
        {"\xe0\x80\x80", L"\uFFFD\uFFFD\uFFFD"},    // overlong three-byte form
        {"\xed\xa0\x80", L"\uFFFD\uFFFD\uFFFD"},    // surrogate
        {"\xf4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xe2\x82", L"\uFFFD"},                    // truncated at the end
        {"\xe2\x82x", L"\uFFFDx"},                  // truncated in the middle
        {"\x80z", L"\uFFFDz"},                      // lone continuation byte
    };
    for (const auto& c : cases) {
        std::wstring got;
        EXPECT_NO_THROW(got = Kivo::Utf8ToWide(c.in));
        EXPECT_EQ(got, c.out);
    }
}
