/*
 * Builds the constant descriptor of each stored-program format and picks the one that fits a file
 * that was read. MakeFormat fills a header template with tag and version and stores the layout's
 * naming and building functions without calling them. FindKnownFormat then compares a header's
 * tag, and for some tags a version, and returns the address of one of these constants, so the
 * caller must not delete it.
 */
#include "programs/Descriptors.h"

#include <cstring>

#include "programs/Merko5.h"
#include "programs/Merko6.h"
#include "programs/Tovin3.h"
#include "programs/Tovin3V2.h"
#include "programs/Tovin4.h"
#include "programs/Ulvar2.h"

namespace Programs {

namespace {

// The array type of binTag admits only a literal of four characters plus its terminator, so a tag
// of the wrong length does not compile.
ProgramFormatDescriptor MakeFormat(int32_t neverSigned, const char (&binTag)[5], SProgramVersion version,
                                   std::function<std::string(int)> bufferName,
                                   std::function<std::string(int)> paramName, std::function<void(CArchive&)> build)
{
    ProgramFormatDescriptor format;
    SArchiveHeader& header = format.m_headerTemplate;
    // Version 1 makes CArchive check and write a CRC-32 of the payload instead of the CRC-16
    // trailer of version 0.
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
    format.m_sharedLayout = true;
    return format;
}

}  // namespace

const ProgramFormatDescriptor tovin4::kFormat = MakeFormat(0, "vt4p", {3, 13}, tovin4::GetBufferName,
                                                           tovin4::GetParamName, tovin4::BuildLayout);
const ProgramFormatDescriptor merko5::kFormat = MakeFormat(0, "vm5p", {1, 1}, merko5::GetBufferName,
                                                           merko5::GetParamName, merko5::BuildLayout);
const ProgramFormatDescriptor tovin3::kFormatV3 = MakeFormat(1, "vt3f", {3, 4}, tovin3::GetBufferNameV3,
                                                             tovin3::GetParamNameV3, tovin3::BuildLayoutV3);
const ProgramFormatDescriptor merko6::kFormat = MakeFormat(0, "vm6p", {1, 2}, merko6::GetBufferName,
                                                           merko6::GetParamName, merko6::BuildLayout);
const ProgramFormatDescriptor ulvar2::kFormat = MakeFormat(0, "vu2p", {1, 2}, ulvar2::GetBufferName,
                                                           ulvar2::GetParamName, ulvar2::BuildLayout);
const ProgramFormatDescriptor tovin3::kFormatV2 = MakeFormat(0, "vt3p", {3, 4}, tovin3::GetBufferNameV2,
                                                             tovin3::GetParamNameV2, tovin3::BuildLayoutV2);

const ProgramFormatDescriptor* FindKnownFormat(const SArchiveHeader& header, const SProgramVersion& version)
{
    const auto is = [&header](const char* tag) { return std::memcmp(header.m_binTag, tag, 4) == 0; };
    if (is("vt4p"))
        return &tovin4::kFormat;
    // Integer division accepts 100 to 199: 102 / 100 is 1, while 200 / 100 is 2 and ends in null.
    if (is("vm5p") && header.m_binVersion / 100 == 1)
        return &merko5::kFormat;
    if (is("vm6p"))
        return &merko6::kFormat;
    if (is("vu2p"))
        return &ulvar2::kFormat;
    // Two layouts share the tag vt3f, so the program version decides: 3.04 takes kFormatV3, 2.01
    // takes kFormatV2, and 2.00 matches neither.
    if (is("vt3f") && version.m_major == 3)
        return &tovin3::kFormatV3;
    if (is("vt3f") && version.m_major == 2 && version.m_minor >= 1)
        return &tovin3::kFormatV2;
    return nullptr;
}

}  // namespace Programs
