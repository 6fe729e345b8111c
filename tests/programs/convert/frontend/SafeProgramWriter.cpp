// The program files these tests write go through the file layer's safe writer, as those of
// the program and the tool do.
#include "programs/convert/frontend/ProgramFileWriter.h"

namespace {
[[maybe_unused]] const bool g_programs_convert_frontend_writer = (Programs::programConverter::InstallProgramFileWriter(), true);
}  // namespace
