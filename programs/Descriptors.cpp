#include "programs/Descriptors.h"

#include <cstring>

#include "programs/Merko5.h"
#include "programs/Tovin4.h"

namespace Programs {

namespace {

ProgramFormatDescriptor MakeFormat(int32_t neverSigned, const char (&binTag)[5], SProgramVersion version,
                                   std::function<std::string(int)> bufferName,
                                   std::function<std::string(int)> paramName, std::function<void(CArchive&)> build)
{
    ProgramFormatDescriptor format;
    SArchiveHeader& header = format.m_headerTemplate;
    header.m_formatVersion = 1;
    std::memcpy(header.m_binTag, binTag, 4);
    header.m_category = 0xFFFFFFFFu;
    header.m_binVersion = version.Encode();
    std::memset(header.m_reserved, 0, sizeof header.m_reserved);
    format.m_neverSigned = neverSigned;
    format.m_version = version;
    format.m_bufferName = std::move(bufferName);
    format.m_paramName = std::move(paramName);
    format.m_buildLayout = std::move(build);
    return format;
}

}  // namespace

const ProgramFormatDescriptor tovin4::kFormat = MakeFormat(0, "vt4p", {3, 13}, tovin4::GetBufferName,
                                                           tovin4::GetParamName, tovin4::BuildLayout);
const ProgramFormatDescriptor merko5::kFormat = MakeFormat(0, "vm5p", {1, 1}, merko5::GetBufferName,
                                                           merko5::GetParamName, merko5::BuildLayout);
const ProgramFormatDescriptor tovin3::kFormatV3 = MakeFormat(1, "vt3f", {3, 4}, {}, {}, {});
const ProgramFormatDescriptor merko6::kFormat = MakeFormat(0, "vm6p", {1, 2}, {}, {}, {});
const ProgramFormatDescriptor ulvar2::kFormat = MakeFormat(0, "vu2p", {1, 2}, {}, {}, {});
const ProgramFormatDescriptor tovin3::kFormatV2 = MakeFormat(0, "vt3p", {3, 4}, {}, {}, {});

const ProgramFormatDescriptor* FindKnownFormat(const SArchiveHeader& header)
{
    if (std::memcmp(header.m_binTag, "vt4p", 4) == 0)
        return &tovin4::kFormat;
    if (std::memcmp(header.m_binTag, "vm5p", 4) == 0 && header.m_binVersion / 100 == 1)
        return &merko5::kFormat;
    return nullptr;
}

}  // namespace Programs
