// "fm dnd": the drag data of instrument file lists ("IDListFormat") as hex bytes.
#include <cctype>
#include <cstdio>
#include <string>

#include "kivo/filemanager/view/logic/IDListFormat.h"
#include "tools/vask-tool/Command.h"

namespace {

using Kivo::FileManager::View::DecodeIDList;
using Kivo::FileManager::View::EncodeIDList;
using Kivo::FileManager::View::SFileLocation;

// Converts between decimal partition, bank and location numbers and the hex form of the drag data.
// Encoding parses all its arguments before building bytes, so a bad pair leaves stdout empty.
// Decoding accepts the spaced hex that encoding prints, checks its digits and leaves the layout to
// DecodeIDList. Malformed arguments give exit code 2, while bytes refused as a list give 1. The
// number helper wants the whole text to be one base 10 value within int32_t and turns the
// exceptions of std::stoll into false.
bool ParseDecimalInt(const std::string& text, int32_t& out)
{
    try {
        size_t used = 0;
        const long long v = std::stoll(text, &used, 10);
        if (used != text.size() || v < INT32_MIN || v > INT32_MAX)
            return false;
        out = int32_t(v);
        return true;
    } catch (...) {
        return false;
    }
}

int DndEncode(const VaskTool::Args& args)
{
    int32_t partition = 0;
    // Only the partition is required; without pairs an empty list is encoded.
    if (args.empty() || !ParseDecimalInt(args[0], partition)) {
        std::fprintf(stderr, "fm dnd encode: PARTITION B:L...\n");
        return 2;
    }
    std::vector<SFileLocation> locations;
    for (size_t i = 1; i < args.size(); ++i) {
        // Splits at the first colon. "-1:5" gives bank -1 and location 5, while "1:2:3" is refused
        // because "2:3" isn't a whole number.
        const size_t colon = args[i].find(':');
        int32_t bank = 0;
        int32_t location = 0;
        if (colon == std::string::npos || !ParseDecimalInt(args[i].substr(0, colon), bank) ||
            !ParseDecimalInt(args[i].substr(colon + 1), location)) {
            std::fprintf(stderr, "fm dnd encode: not a bank:location pair: %s\n", args[i].c_str());
            return 2;
        }
        locations.emplace_back(partition, bank, location);
    }
    const std::vector<uint8_t> bytes = EncodeIDList(partition, locations);
    std::string hex;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Room for a space, two hex digits and the terminating zero; the first byte goes without
        // the space.
        char b[4];
        std::snprintf(b, sizeof b, i ? " %02x" : "%02x", bytes[i]);
        hex += b;
    }
    std::printf("%s\n", hex.c_str());
    return 0;
}

int DndDecode(const VaskTool::Args& args)
{
    std::string digits;
    // Digits are collected across all arguments, so spacing has no meaning: "0 1" and "01" are the
    // same byte.
    for (const std::string& a : args)
        for (char c : a) {
            if (std::isspace(static_cast<unsigned char>(c)))
                continue;
            if (!std::isxdigit(static_cast<unsigned char>(c))) {
                std::fprintf(stderr, "fm dnd decode: not a hex digit: %c\n", c);
                return 2;
            }
            digits += c;
        }
    if (digits.size() % 2 != 0) {
        std::fprintf(stderr, "fm dnd decode: odd number of hex digits\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    // The even count and the digit test above guarantee two hex digits per step, so std::stoul has
    // no reason to throw.
    for (size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(uint8_t(std::stoul(digits.substr(i, 2), nullptr, 16)));
    int32_t partition = -1;
    std::vector<SFileLocation> locations;
    // By the rule in the message, a list of three entries must be 8 + 8 x 3 = 32 bytes long.
    if (!DecodeIDList(bytes.data(), bytes.size(), partition, locations)) {
        std::fprintf(stderr, "fm dnd decode: refused: %zu bytes are not 8 + 8 x the announced count\n", bytes.size());
        return 1;
    }
    std::printf("partition %d\n", int(partition));
    for (const SFileLocation& l : locations)
        std::printf("%d:%d\n", int(l.m_bank), int(l.m_location));
    return 0;
}

const VaskTool::CRegister fmDndEncode("fm dnd encode", "PARTITION B:L...  (drag data bytes as hex)", DndEncode);
const VaskTool::CRegister fmDndDecode("fm dnd decode", "HEX  (partition and bank:location pairs)", DndDecode);

}  // namespace
