#pragma once
// Process-wide constants that framework components find in place at start-up:
// the protocol manager's texts, the identity of the "Generic" product that is
// current before any instrument is connected, the display labels of the
// partition file specifications and the colours of the sound-library button.
// Inline, so they are initialised before any global of a file that includes
// this header.

#include <array>
#include <cstdint>

#include <wx/string.h>

#include "kivo/filestream/FileTypes.h"

namespace Kivo::FileStream {

// Last-error text of the protocol manager at the start of each request.
inline const wxString kTextNoDetailedError(wxS("No detailed error information available (USB::CManager)."));
// Last-error text when a request is refused because the instrument is not ready.
inline const wxString kTextInstrumentNotReady(wxS("Instrument is not ready"));

// The product id record: model id, OS version x 100, build, file-transfer
// protocol version, keyboard variant.
struct SProductIdValues {
    int32_t modelId;
    int32_t osVersion;
    int32_t build;
    int32_t fileTransferVersion;
    int32_t keyboardVariant;
};

// The plain product that is current until the first real model is set; it
// has no partitions.
inline const wxString kGenericProductName(wxS("Generic"));
inline constexpr SProductIdValues kGenericProductId{-2, -1, -1, 0, 0};

// A version range a partition accepts, with its display label.
struct SFileSpecLabel {
    wxString label;
    wxString code;  // file-type code
    int32_t minVersion;
    int32_t maxVersion;  // inclusive
};

// "5.x": piano V5 and V6; "6.x": piano V6; "1.x": sample library V1;
// "1.x or 2.x": sample library V2; "3.x": sample library V3, V4 and
// V4_NotV3Factory; "4.x": sample library V4 and V4_NotV3Factory.
inline const SFileSpecLabel kFileSpecPianoV5{wxS("5.x"), kExtVpno, 500, 599};
inline const SFileSpecLabel kFileSpecPianoV6{wxS("6.x"), kExtVpno, 600, 699};
inline const SFileSpecLabel kFileSpecSampLibV1{wxS("1.x"), kExtVsmp, 0, 199};
inline const SFileSpecLabel kFileSpecSampLibV2{wxS("1.x or 2.x"), kExtVsmp, 0, 299};
inline const SFileSpecLabel kFileSpecSampLibV3{wxS("3.x"), kExtVsmp3, 300, 399};
inline const SFileSpecLabel kFileSpecSampLibV4{wxS("4.x"), kExtVsmp4, 400, 499};

// An opaque colour without the GUI library.
struct SRgba {
    uint8_t red, green, blue, alpha;
    constexpr bool operator==(const SRgba&) const = default;
};

// The sound-library button's colours, in order of declaration.
inline constexpr SRgba kSoundLibraryColour1{0, 0, 0, 255};
inline constexpr SRgba kSoundLibraryColour2{191, 191, 191, 255};
inline constexpr SRgba kSoundLibraryColour3{221, 81, 74, 255};
inline constexpr SRgba kSoundLibraryColour4{255, 255, 255, 255};
inline constexpr SRgba kSoundLibraryColour5{191, 191, 191, 255};
inline constexpr SRgba kSoundLibraryColour6{96, 96, 96, 255};

}  // namespace Kivo::FileStream
