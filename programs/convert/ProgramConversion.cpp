/*
 * Converts a program file by a route from a fixed table, chosen by the pair of file extensions.
 * ConvertProgramFile checks the source's version first, because the version can decide the layout
 * the source is read with, then reads the payload, runs the route's driver on two archives in
 * memory and writes the target last. DispatchProgramConversion finds the driver in the same table
 * by model and in-place flag, so it also serves callers that already hold archives. Failures
 * travel as result codes, and each step runs only if the one before it succeeded.
 */
#include "programs/convert/ProgramConversion.h"

#include <filesystem>
#include <fstream>

#include "programs/Descriptors.h"
#include "programs/Merko5.h"
#include "programs/Ulvar2.h"
#include "programs/convert/ResultCodes.h"
#include "programs/convert/merko6/Merko5ToMerko6.h"
#include "programs/convert/merko6/Ulvar2ToMerko6.h"
#include "programs/convert/tovin3/Tovin3Upgrade.h"
#include "programs/convert/tovin4/Tovin3ToTovin4.h"

namespace Programs {

namespace {

// Only a regular file is read (a pipe would block, a device never end); one that
// cannot be opened or is too short to hold its header and version cannot be
// read. The route's check then judges the version.
bool HoldsVersion(const std::string& path)
{
    // With an error code the check does not throw; a missing path simply counts as not regular.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return false;
    SArchiveHeader header;
    ReadProgramHeader(in, header);
    char version[4];
    // The header read must have succeeded first, and a file that ends within the four version
    // bytes gives a smaller count and is refused.
    return !in.fail() && in.read(version, 4).gcount() == 4;
}

int CheckVersionWith(const std::string& path, SProgramVersion& version, bool (*accepts)(const SProgramVersion&))
{
    if (!ReadProgramFileVersion(path, version))
        return kUnknownError;
    return accepts(version) ? kConverted : kVersionNotSupported;
}

bool AcceptsTovin3(const SProgramVersion& v)
{
    // Takes 2.1 and later minors of major 2, and 3.0 to 3.4; 2.0 and 3.5 are refused.
    return (v.m_major == 2 && v.m_minor >= 1) || (v.m_major == 3 && v.m_minor <= 4);
}

bool AcceptsUlvar2(const SProgramVersion& v)
{
    return v.m_major == 1 && v.m_minor <= 2;
}

int CheckTovin3Version(const std::string& path, SProgramVersion& version)
{
    return CheckVersionWith(path, version, AcceptsTovin3);
}

int CheckUlvar2Version(const std::string& path, SProgramVersion& version)
{
    return CheckVersionWith(path, version, AcceptsUlvar2);
}

const ProgramFormatDescriptor* Tovin3Format(const SProgramVersion& version)
{
    // In ConvertProgramFile the version check has already limited the major to 2 or 3, so anything
    // but 2 means the version 3 layout.
    return version.m_major == 2 ? &tovin3v2::kProgramFormat : &tovin3::kProgramFormat;
}

const ProgramFormatDescriptor* Ulvar2Format(const SProgramVersion&)
{
    return &ulvar2::kProgramFormat;
}

const ProgramFormatDescriptor* Merko5Format(const SProgramVersion&)
{
    return &merko5::kProgramFormat;
}

// An in-place route: the upgraded source becomes the target.
int UpgradeUlvar2InPlace(CArchive& target, CArchive& source, programConverter::SProgramReport&, uint16_t)
{
    if (!UpgradeUlvar2Program(source))
        return kConversionFailed;
    // The target of an in-place route starts as an archive without a format; this assignment gives
    // it its content.
    target = source;
    return kConverted;
}

int UpgradeTovin3InPlace(CArchive& target, CArchive& source, programConverter::SProgramReport& report,
                         uint16_t flags)
{
    if (!UpgradeTovin3Program(source, report, flags))
        return kConversionFailed;
    target = source;
    // The report's 0 or 1 is passed on. A worse result counts as failure although the target is
    // already assigned, and ConvertProgramFile then writes nothing.
    return report.m_result > kConvertedWithIssues ? kConversionFailed : report.m_result;
}

// Both the extension pair and the pair of model and in-place flag must stay unique.
// ConvertProgramFile picks a row by extensions, then hands only model and flag to
// DispatchProgramConversion, which takes the first match; a duplicate could run the driver of
// another row than the one whose formats were used.
const SConversionRoute kRoutes[] = {
    {"vt3f", "vt3f", kModelTovin3, true, CheckTovin3Version, Tovin3Format, nullptr, UpgradeTovin3InPlace},
    {"vt3f", "vt4p", kModelTovin3, false, CheckTovin3Version, Tovin3Format, &tovin4::kFormat,
     ConvertTovin3ToTovin4},
    {"vu2p", "vu2p", kModelUlvar2, true, CheckUlvar2Version, Ulvar2Format, nullptr, UpgradeUlvar2InPlace},
    {"vu2p", "vm6p", kModelUlvar2, false, CheckUlvar2Version, Ulvar2Format, &merko6::kFormat,
     ConvertUlvar2ToMerko6},
    {"vm5p", "vm6p", kModelMerko5, false, CheckMerko5ProgramVersion, Merko5Format, &merko6::kFormat,
     ConvertMerko5ToMerko6},
};

}  // namespace

std::span<const SConversionRoute> GetConversionRoutes()
{
    return kRoutes;
}

std::string ProgramFileExtension(const std::string& path)
{
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

int DispatchProgramConversion(int sourceModel, bool inPlace, CArchive& target, CArchive& source,
                              programConverter::SProgramReport& report, uint16_t flags)
{
    for (const SConversionRoute& route : kRoutes) {
        if (route.m_sourceModel != sourceModel || route.m_inPlace != inPlace)
            continue;
        if (!route.m_driver)
            return kUnknownError;
        const int severity = route.m_driver(target, source, report, flags);
        // A driver's failure code 2 becomes 5 here; the details stay in the report.
        return severity > kConvertedWithIssues ? kUnknownError : severity;
    }
    return kUnknownError;
}

int ConvertProgramFile(const std::string& targetPath, const std::string& sourcePath,
                       programConverter::SProgramReport& report, int fromBundle, std::string* writeError)
{
    const std::string targetExt = ProgramFileExtension(targetPath);
    const std::string sourceExt = ProgramFileExtension(sourcePath);
    const SConversionRoute* route = nullptr;
    // The comparison is case-sensitive, so "VU2P" finds no route.
    if (targetExt.size() == 4 && sourceExt.size() == 4)
        for (const SConversionRoute& r : kRoutes)
            if (sourceExt == r.m_sourceExt && targetExt == r.m_targetExt)
                route = &r;
    if (!route) {
        report.m_result = kUnknownError;
        return kUnknownError;
    }

    SProgramVersion version;
    if (!HoldsVersion(sourcePath))
        return kUnknownError;
    const int check = route->m_checkVersion(sourcePath, version);
    if (check != kConverted)
        return check == kVersionNotSupported ? kVersionNotSupported : kUnknownError;

    CArchive source(*route->m_sourceFormat(version));
    CArchive target = route->m_targetFormat ? CArchive(*route->m_targetFormat) : CArchive();
    // The format's payload size: bytes beyond it (a version-0 file's CRC-16
    // trailer) are dropped, a shorter payload is a damaged program.
    const size_t payloadSize = source.GetPayload().size();
    // payloadSize has to be taken before this call, since afterwards the payload has the size
    // found in the file.
    switch (source.ReadFile(sourcePath)) {
    case 0:
        break;
    case 2:
        return kProgramCorrupted;
    default:
        return kUnknownError;
    }
    if (source.GetPayload().size() < payloadSize)
        return kProgramCorrupted;
    source.GetPayload().resize(payloadSize);

    // Only the low byte is filled, so the high byte stays 0 and plain copies keep their range
    // check.
    const auto flags = static_cast<uint16_t>(fromBundle & 0xFF);
    const int dispatched = DispatchProgramConversion(route->m_sourceModel, route->m_inPlace, target, source,
                                                     report, flags);
    if (dispatched > kConvertedWithIssues)
        return kUnknownError;
    // Only containers with a CRC-32 header are written.
    if (target.GetHeader().m_formatVersion == 0)
        return kUnknownError;
    // WriteFile stores the payload's CRC-32 in the header and renames a
    // complete temporary file over the target.
    if (!target.WriteFile(targetPath)) {
        if (writeError)
            *writeError = target.GetWriteError();
        return kUnknownError;
    }
    return dispatched;
}

}  // namespace Programs
