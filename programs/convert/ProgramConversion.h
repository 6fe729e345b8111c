#pragma once
// Program file conversion: the route by the two file extensions, the source's
// version check, reading, the family driver and writing the target file.

#include <cstdint>
#include <span>
#include <string>

#include "programs/Archive.h"
#include "programs/convert/ProgramReport.h"

namespace Programs {

inline constexpr int kModelTovin3 = 38;
inline constexpr int kModelMerko5 = 45;
inline constexpr int kModelTovin4 = 46;
inline constexpr int kModelUlvar2 = 56;
inline constexpr int kModelMerko6 = 57;

// A family driver or in-place upgrade: (target, source, report, flags) -> 0, 1, 2 or 5.
using ProgramDriver = int (*)(CArchive&, CArchive&, programConverter::SProgramReport&, uint16_t);

struct SConversionRoute {
    const char* m_sourceExt;
    const char* m_targetExt;
    int m_sourceModel;
    bool m_inPlace;
    // 0 accepted, 3 version refused, 5 file not readable.
    int (*m_checkVersion)(const std::string& path, SProgramVersion& version);
    // The layout the source is read with, by its major version.
    const ProgramFormatDescriptor* (*m_sourceFormat)(const SProgramVersion& version);
    const ProgramFormatDescriptor* m_targetFormat;  // null: the target becomes the upgraded source
    ProgramDriver m_driver;  // null while the family has none
};

std::span<const SConversionRoute> GetConversionRoutes();

// The text after the path's last "." (empty without one).
std::string ProgramFileExtension(const std::string& path);

// Answers 0, 1, 3, 4 or 5. The target is written only on 0 or 1, through a
// temporary file renamed over it, so a failure leaves an earlier file as it was.
// A target that cannot be written answers 5 with the reason in writeError.
int ConvertProgramFile(const std::string& targetPath, const std::string& sourcePath,
                       programConverter::SProgramReport& report, int fromBundle, std::string* writeError = nullptr);

// 0 or 1 from the route's driver; 5 when the model has no driver there or the
// driver failed.
int DispatchProgramConversion(int sourceModel, bool inPlace, CArchive& target, CArchive& source,
                              programConverter::SProgramReport& report, uint16_t flags);

}  // namespace Programs
