/*
 * Shortens sound names to what a display can show and reports the loss as a status from 0 (fits)
 * to 3 (error); a larger number is worse, so results combine by maximum. FitName chooses between
 * counting characters and adding up pixel widths from the two tables. FormatInstrumentName joins
 * name parts and a version into one string, and ParsedSampleName splits such a string again,
 * taking the version off the last part.
 */
#include "kivo/codec/NameFit.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "kivo/product/vocabulary/SoundCategories.h"

namespace Kivo::Codec {

namespace {
// Widths of characters 32..127 in the normal and condensed display font.
const char kNormal[] =
    // sp ! " # $ % & ' ( ) * + , - . /
    "\x04\x02\x04\x06\x06\x06\x06\x02\x03\x03\x06\x06\x03\x04\x02\x04"
    // 0-9 : ; < = > ?
    "\x06\x06\x06\x06\x06\x06\x06\x06\x06\x06\x02\x03\x04\x04\x04\x06"
    // @ A-O
    "\x06\x06\x06\x06\x06\x06\x06\x06\x06\x04\x06\x06\x06\x06\x06\x06"
    // P-Z [ \ ] ^ _
    "\x06\x06\x06\x06\x06\x06\x06\x08\x06\x06\x06\x03\x05\x03\x05\x07"
    // ` a-o
    "\x02\x06\x06\x06\x06\x06\x04\x06\x06\x02\x06\x06\x02\x08\x06\x06"
    // p-z { | } ~ 127
    "\x06\x06\x06\x06\x04\x06\x06\x06\x06\x06\x06\x03\x02\x04\x08\x06";
// Indexed by c - 32 like kNormal, so both tables need exactly one entry per character from 32 to
// 127, in code order.
const char kCondensed[] =
    "\x03\x02\x04\x06\x06\x06\x06\x02\x03\x03\x06\x06\x03\x04\x02\x04"
    "\x05\x05\x05\x05\x05\x05\x05\x05\x05\x05\x02\x03\x04\x04\x04\x06"
    // @ A B C D E F G H I J K L M N O
    "\x06\x05\x05\x05\x05\x05\x05\x05\x05\x04\x05\x05\x05\x06\x05\x05"
    // P Q R S T U V W X Y Z [ \ ] ^ _
    "\x05\x05\x05\x05\x06\x05\x06\x06\x06\x06\x05\x03\x05\x03\x05\x07"
    // ` a b c d e f g h i j k l m n o
    "\x02\x05\x05\x05\x05\x05\x04\x05\x05\x02\x05\x05\x02\x06\x05\x05"
    // p q r s t u v w x y z { | } ~ 127
    "\x05\x05\x05\x05\x04\x05\x06\x06\x06\x05\x05\x03\x02\x03\x06\x3D";

std::wstring Widen(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

// Puts the sub-category name before the category name. An unknown category yields just "Error", a
// known one with a bad sub-category "Error" plus the category name.
std::wstring Label(int32_t category, int32_t subCategory)
{
    bool known = category >= 0 && category <= 18;
    bool subKnown = known && subCategory >= 0 &&
                    static_cast<uint32_t>(subCategory) < Kivo::Product::GetSubCategoryCount(category);
    std::wstring sub = subKnown ? Widen(Kivo::Product::GetSubCategoryName(category, static_cast<uint8_t>(subCategory), true))
                                : L"Error";
    std::wstring cat = known ? Widen(Kivo::Product::GetCategoryName(category, true)) : L"";
    return sub + cat;
}

void FitLines(const SampleNameParts& parts, NameFitResult* first, NameFitResult* second, int32_t& worst)
{
    if (first) {
        first->text = parts.mainName.substr(0, 16);
        first->status = parts.mainName.size() > 16 ? 2 : 0;
        worst = std::max(worst, first->status);
    }
    if (!second)
        return;
    const std::wstring label = Label(parts.category, parts.subCategory);
    // One of the 16 columns is kept for a blank before the label. With a 6-character label room is
    // 9: a 9-character name fits, a 10-character one takes over the blank's column and counts as
    // compressed, and an 11-character one is cut to 10 and counts as truncated.
    const int32_t room = 15 - static_cast<int32_t>(label.size());
    const int32_t length = static_cast<int32_t>(parts.subName.size());
    std::wstring sub;
    int32_t status;
    if (room < -1) {
        // The label alone is longer than the line.
        status = 3;
    } else {
        // With room -1 (a 16-character label) only an empty name fits, and only compressed.
        sub = parts.subName.substr(0, static_cast<size_t>(std::max(room, 0)));
        status = length > room ? 2 : 0;
        if (status != 0) {
            sub = parts.subName.substr(0, static_cast<size_t>(room + 1));
            status = length <= room + 1 ? 1 : 2;
        }
    }
    // Pads so that the label ends in column 16. For an over-long label the count is negative and
    // becomes zero, so the label goes out whole, with status 3.
    int32_t blanks = 16 - static_cast<int32_t>(sub.size()) - static_cast<int32_t>(label.size());
    second->text = sub + std::wstring(static_cast<size_t>(std::max(blanks, 0)), L' ') + label;
    second->status = status;
    worst = std::max(worst, status);
}
}  // namespace

int32_t CharacterWidth(wchar_t c, EWidthTable table)
{
    if (c < 32 || c > 127)
        return 0;
    return (table == EWidthTable::Normal ? kNormal : kCondensed)[c - 32];
}

int32_t FitTextWidth(const std::wstring& text, int32_t maxWidth, EWidthTable table, std::wstring& out)
{
    int32_t total = 0;
    for (wchar_t c : text)
        total += CharacterWidth(c, table);
    size_t n = text.size();
    // Drops characters from the end until the rest fits, so a text of exactly maxWidth stays
    // whole.
    while (total > maxWidth && n > 0)
        total -= CharacterWidth(text[--n], table);
    out = text.substr(0, n);
    return n < text.size() ? 2 : 0;
}

int32_t FitName(int32_t mode, const SampleNameParts& parts, NameFitResult* first, NameFitResult* second)
{
    // The results are not touched here and keep the status they had.
    if (mode < 0 || mode > 2)
        return 3;
    int32_t worst = 0;
    if (mode <= 1) {
        FitLines(parts, first, second, worst);
        return worst;
    }
    std::wstring text = parts.mainName;
    if (!parts.subName.empty())
        text += L" " + parts.subName;
    if (first) {
        std::wstring out;
        // A text of 108 pixels that measures 90 condensed gets status 1. If it is too wide in both
        // fonts, out holds the prefix cut by condensed widths, since the second call overwrites
        // the first.
        if (FitTextWidth(text, 104, EWidthTable::Normal, out) == 0) {
            first->status = 0;
        } else {
            first->status = FitTextWidth(text, 104, EWidthTable::Condensed, out) == 0 ? 1 : 2;
        }
        first->text = out;
        worst = first->status;
    }
    // The single line already carries both names, so the second field is emptied.
    if (second) {
        second->status = 0;
        second->text.clear();
    }
    return worst;
}

std::wstring FormatInstrumentName(int32_t format, const std::wstring& main, const std::wstring& sub,
                                  const std::wstring& aux, int32_t revision)
{
    wchar_t tail[64];
    // Revision 25 gives " v2" in format 1, " 2.2" in format 2 and " 3.25" in format 3; there 20
    // shortens to " 3.2" and 5 keeps its zero as " 3.05". Formats 3 and 4 leave out sub.
    switch (format) {
    case 1:
        std::swprintf(tail, 64, L" v%d", revision / 10);
        return main + L"_" + sub + L"_" + aux + tail;
    case 2:
        std::swprintf(tail, 64, L" 2.%1d", revision / 10);
        return main + L"_" + sub + L"_" + aux + tail;
    case 3:
    case 4:
        if (revision % 10 == 0)
            std::swprintf(tail, 64, L" %d.%1d", format, revision / 10);
        else
            std::swprintf(tail, 64, L" %d.%02d", format, revision);
        return main + L"_" + aux + tail;
    default:
        return L"ERROR";
    }
}

std::wstring NameFitStatusText(int32_t status)
{
    switch (status) {
    case 0: return L"";
    case 1: return L"Compressed";
    case 2: return L"Truncated";
    default: return L"Error";
    }
}

SRgb NameFitStatusColour(int32_t status)
{
    switch (status) {
    case 0: return {255, 255, 255};
    case 1: return {255, 140, 0};
    default: return {255, 0, 0};
    }
}

namespace {
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

void TrimRight(std::wstring& s)
{
    while (!s.empty() && s.back() == L' ')
        s.pop_back();
}
}  // namespace

// Without an underscore the whole text is the main name and no version is looked for. One
// underscore gives main and aux, two give main, sub and aux, and further ones stay in aux.
// "Piano_Soft_Mic v2" becomes Piano, Soft and Mic with major 1 and minor 20.
ParsedSampleName::ParsedSampleName(const std::wstring& text) : m_source(text)
{
    size_t first = text.find(L'_');
    m_main = text.substr(0, first);
    if (first == std::wstring::npos || first + 1 >= text.size())
        return;
    size_t second = text.find(L'_', first + 1);
    if (second == std::wstring::npos) {
        m_aux = text.substr(first + 1);
    } else {
        m_sub = text.substr(first + 1, second - first - 1);
        m_aux = text.substr(second + 1);
    }
    TrimRight(m_aux);
    ReadVersion();
}

void ParsedSampleName::ReadVersion()
{
    size_t n = m_aux.size();
    if (n < 3)
        return;
    // Only the last characters decide: "v2" gives 1 and 20, "2.3" gives 2 and 30, "3.25" gives 3
    // and 25. A single digit counts as tens, so "3.2" and "3.20" mean the same.
    wchar_t x = m_aux[n - 3], y = m_aux[n - 2], z = m_aux[n - 1];
    size_t remove = 0;
    if (y == L'V' || y == L'v') {
        m_major = 1;
        if (IsDigit(z)) {
            m_minor = (z - L'0') * 10;
            remove = 2;
        }
    } else if (y == L'.') {
        if (IsDigit(x))
            m_major = x - L'0';
        if (IsDigit(z)) {
            m_minor = (z - L'0') * 10;
            remove = 3;
        }
    } else if (n >= 4 && x == L'.') {
        wchar_t w = m_aux[n - 4];
        if (IsDigit(w))
            m_major = w - L'0';
        // Only a version whose digits parse is cut off ("Mr.Bo" stays whole).
        if (IsDigit(y) && IsDigit(z)) {
            m_minor = (y - L'0') * 10 + (z - L'0');
            remove = 4;
        }
    }
    if (remove) {
        m_aux.resize(n - remove);
        // The blank that stood before the version goes too.
        TrimRight(m_aux);
    }
}

}  // namespace Kivo::Codec
