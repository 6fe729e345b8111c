#pragma once
// The catalogue's sample-file peek, answered by reading the file's header sections.

#include "kivo/product/Services.h"

namespace Kivo::Transcode {

class CSampleFilePeek : public Kivo::Product::ISampleFilePeek {
public:
    bool Peek(const wxString& path, Kivo::Product::SSampleFilePeek& out) override;
};

}  // namespace Kivo::Transcode
