#pragma once
// The sample-format versions an encode can be asked for, in the order callers index them.

#include <vector>

#include <wx/string.h>

#include "kivo/codec/CodecTypes.h"

namespace Codec {

using Kivo::Codec::CodecVersion;

struct SCodecVersionEntry {
    wxString m_text;
    CodecVersion m_version;
};

using CodecVersionList = std::vector<SCodecVersionEntry>;

// The index every caller but the view's save command uses.
constexpr int kDefaultCodecVersionIndex = 3;

// The process-wide list, built on first use. GUI thread only.
CodecVersionList& GetCodecVersionList();
// Throws std::out_of_range ("invalid vector<T> subscript") outside 0..4.
const CodecVersion& GetCodecVersion(const CodecVersionList& list, int index);
void DestroyCodecVersionList();

}  // namespace Codec
