/*
 * Turns the simulated instrument's identity into the device information the host reads, and parses
 * the command text that lists its protocols. The parser builds a private list and hands it over
 * only once the whole text has passed, so a failed call leaves the caller's list as it was.
 */
#include "tools/siminstrument/Identity.h"

#include <sstream>

namespace SimInstrument {

Kivo::USB::SDeviceInfo SIdentity::ToDeviceInfo(uint8_t slot) const
{
    Kivo::USB::SDeviceInfo info(slot);
    info.SetVendorId(vendorId);
    info.SetModelId(modelId);
    info.SetVersion(version);
    info.SetBuild(build);
    info.SetKeyboardVariant(keyboardVariant);
    info.SetBufferSize(bufferSize);
    info.SetManufacturer(wxString::FromUTF8(manufacturer));
    info.SetProductName(wxString::FromUTF8(product));
    info.SetSerialNumber(wxString::FromUTF8(serial));
    info.SetInterfaceName(wxString::FromUTF8(product));
    info.SetProcessorKind(processorKind);
    return info;
}

bool ParseProtocols(const std::string& text, std::vector<SProtocolEntry>& out)
{
    std::vector<SProtocolEntry> entries;
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        const size_t colon = item.find(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == item.size())
            return false;
        try {
            size_t used = 0;
            const int id = std::stoi(item.substr(0, colon), &used);
            // stoi stops at the first character that is not a digit, so the count it used must
            // reach the colon: "12x:10" has its colon at 3 but uses 2, and is refused.
            if (used != colon)
                return false;
            const std::string v = item.substr(colon + 1);
            const int version = std::stoi(v, &used);
            if (used != v.size() || id < 0 || id > 15 || version < 0 || version > 255)
                return false;
            entries.push_back({id, version});
        } catch (const std::exception&) {
            // stoi throws when there is no number or it does not fit an int; both count as a
            // malformed list.
            return false;
        }
    }
    if (entries.empty())
        return false;
    out = std::move(entries);
    return true;
}

}  // namespace SimInstrument
