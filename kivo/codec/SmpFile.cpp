/*
 * Sets the defaults of the sample file record, creates its optional parts on request and converts
 * preset formats to flag bits and back.
 */
#include "kivo/codec/SmpFile.h"

#include <cstring>

namespace Kivo::Codec::VR1 {

SMap::SMap()
{
    for (int k = 0; k < 128; ++k) {
        m_keyRangeA[k] = {k, k};
        m_keyRangeB[k] = {k, k};
    }
}

// Strokes count towards the zone added last, so a zone must be added before its strokes.
void SMap::AddStroke(const SMapStroke& stroke)
{
    m_strokes.push_back(stroke);
    if (!m_zones.empty())
        ++m_zones.back().m_strokeCount;
}

SProgram::SProgram()
{
    std::memset(m_name, 0, sizeof m_name);
    // Copies no terminator; the cleared array supplies it.
    std::memcpy(m_name, "unnamed", 7);
}

SCategory& SSmpFile::CreateCategory()
{
    // Replaces an earlier category, so references to that one become invalid; the other Create
    // methods do the same.
    m_category = std::make_unique<SCategory>();
    return *m_category;
}

SPreset& SSmpFile::CreatePreset()
{
    m_preset = std::make_unique<SPreset>();
    return *m_preset;
}

SProgram& SSmpFile::CreateProgram()
{
    m_program = std::make_unique<SProgram>();
    return *m_program;
}

SMeta& SSmpFile::CreateMeta()
{
    m_meta = std::make_unique<SMeta>();
    return *m_meta;
}

int32_t PresetFormatToFlags(int32_t format)
{
    switch (format) {
    case 1: return 6;
    case 2: return 4;
    case 3: return 2;
    default: return 0;
    }
}

int32_t PresetFlagsToFormat(int32_t flags)
{
    // Other flag bits are masked off: 7 gives 6 and so format 1.
    switch (flags & 6) {
    case 6: return 1;
    case 4: return 2;
    case 2: return 3;
    default: return 0;
    }
}

}  // namespace Kivo::Codec::VR1
