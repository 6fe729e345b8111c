#pragma once
// A port that can name the instrument behind it. Protocol clients that need the
// connected product's name ask their port for this interface.

#include <wx/string.h>

namespace Kivo::Port {

class IDeviceInfoSource {
public:
    virtual ~IDeviceInfoSource() = default;
    // Empty while no instrument is connected.
    virtual wxString GetConnectedProductName() const = 0;
};

}  // namespace Kivo::Port
