#pragma once
// Whole-file operations on project text files: the version gate applied when a project is
// opened, and read/write of a project by path.

#include <cstdint>

#include <wx/string.h>

namespace Project {

class CFileReader;
class CProject;

// 0 for readable versions (12 to 37, 49 to 54), 10 for the beta versions 38 to 48, else 7.
int GetFileVersionGate(int32_t version);
// Reads the first two lines; 7 when they are not a project header.
int ReadFileHeader(CFileReader& reader, int32_t& version);
// ReadFileHeader, then the version gate on what it read.
int CheckFileHeader(CFileReader& reader);
// Opens the file, applies the version gate and reads it into a newly made project.
int ReadProjectFile(const wxString& path, CProject& project);
// Writes the project over the file (the old file stays when the write fails).
int WriteProjectFile(const wxString& path, CProject& project, wxString* reason = nullptr);

}  // namespace Project
