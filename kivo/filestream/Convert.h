#pragma once
// Bank and location conversion between the numbering of an instrument model
// and the numbering stored in a file.

#include <cstdint>

#include "kivo/filestream/Tag.h"

namespace Kivo::FileStream {

class IConvert {
public:
    // Returns 0 when *newBank and *newLocation hold the converted values; any
    // other value means no conversion and leaves the outputs untouched.
    // streamKind: 0 plain file, 1 container, 2 package.
    virtual int32_t Convert(const CTag& type, int32_t streamKind, int32_t category, int32_t bank,
                            int32_t location, int32_t* newBank, int32_t* newLocation) = 0;
    virtual ~IConvert() = default;

    // The process-wide converter that never converts (returns 1); never null.
    static IConvert* GetDefault();
};

// Seam to the current instrument model, which lives in a higher layer: a service of the
// registry (kivo/app/Services.h) whose slot, Kivo::TService<IConvert*()>, holds the provider
// function. The program installs the product library's provider at start-up; without one
// (or when it returns null) the current converter is the default one, which converts nothing.
using TCurrentConverterProvider = IConvert* (*)();
void SetCurrentConverterProvider(TCurrentConverterProvider provider);
TCurrentConverterProvider GetCurrentConverterProvider();
// The current model's converter, never null. GUI thread.
IConvert* GetCurrentConverter();

}  // namespace Kivo::FileStream
