#pragma once
// Program files go through the file layer's safe writer: called once at start-up by the
// program and its tools.

namespace Programs::programConverter {

void InstallProgramFileWriter();

}  // namespace Programs::programConverter
