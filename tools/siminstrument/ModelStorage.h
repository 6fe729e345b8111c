#pragma once
// A simulated store laid out after the catalogue's description of one instrument model:
// one partition per partition of the model, banks per sound category where the model
// keeps its samples in category banks, the instrument's name-length limits, and the
// flags the host reads for dependency lists, CRCs and deferred freeing.

#include <cstdint>

#include "tools/siminstrument/Storage.h"

namespace SimInstrument {

// Longest names the simulated instrument takes, in bytes.
inline constexpr uint32_t kSoundNameLength = 24;  // samples and pianos
inline constexpr uint32_t kOtherNameLength = 16;  // programs and everything else

// The empty store of the model; the fixed layout (CStorage::DefaultLayout) for a model
// the catalogue does not know.
CStorage BuildModelStorage(int32_t modelId);

// The content version the model's instrument reports: `preferred` when the catalogue's model
// handles it, else the highest version below it that the model handles; `preferred` for a
// model the catalogue does not know.
uint32_t ModelContentVersion(int32_t modelId, uint32_t preferred);

}  // namespace SimInstrument
