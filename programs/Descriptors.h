#pragma once
// The six stored-program formats. Four of them get their layouts and names
// later; until then building an archive from one throws
// std::bad_function_call.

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
extern const ProgramFormatDescriptor kFormatV2;  // program version 2
}  // namespace tovin3

namespace merko6 {
extern const ProgramFormatDescriptor kFormat;
}  // namespace merko6

namespace ulvar2 {
extern const ProgramFormatDescriptor kFormat;
}  // namespace ulvar2

// The formats whose layouts this library knows, chosen by file-type code and
// program version; null for any other file.
const ProgramFormatDescriptor* FindKnownFormat(const SArchiveHeader& header);

}  // namespace Programs
