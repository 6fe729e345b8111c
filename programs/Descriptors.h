#pragma once
// The six stored-program formats, each reachable under both of its names.

#include "programs/Archive.h"

namespace Programs {

namespace tovin4 {
extern const ProgramFormatDescriptor kFormat;
inline const ProgramFormatDescriptor& kProgramFormat = kFormat;
}  // namespace tovin4

namespace merko5 {
extern const ProgramFormatDescriptor kFormat;
inline const ProgramFormatDescriptor& kProgramFormat = kFormat;
}  // namespace merko5

namespace tovin3 {
extern const ProgramFormatDescriptor kFormatV3;  // program version 3; reads never sign-extend
extern const ProgramFormatDescriptor kFormatV2;  // program versions 2.01 to 2.99, read only
inline const ProgramFormatDescriptor& kProgramFormat = kFormatV3;
}  // namespace tovin3

namespace tovin3v2 {
inline const ProgramFormatDescriptor& kProgramFormat = tovin3::kFormatV2;
}  // namespace tovin3v2

namespace merko6 {
extern const ProgramFormatDescriptor kFormat;
inline const ProgramFormatDescriptor& kProgramFormat = kFormat;
}  // namespace merko6

namespace ulvar2 {
extern const ProgramFormatDescriptor kFormat;
inline const ProgramFormatDescriptor& kProgramFormat = kFormat;
}  // namespace ulvar2

// The format to read a file with, chosen by its file-type code and program
// version (payload bytes 2 and 3; a Tovin 3 file of major version 3 takes the
// current layout, one of 2.01 to 2.99 the earlier); null for any other file.
const ProgramFormatDescriptor* FindKnownFormat(const SArchiveHeader& header, const SProgramVersion& version);

}  // namespace Programs
