# The file-writer check itself: on a planted tree it names each chunk-layer file opened for
# writing on its final path, and leaves alone files opened to read, a safe writer's temporary
# file, pointers, references and the chunk layer's own sources; the same tree without the
# in-place writers passes. Build trees inside the tree (a folder holding a CMakeCache.txt,
# whatever its name, and the binary folder given) are never read: their planted twins'
# faults pass; a folder merely named like a build is read.
# Run as: cmake -DCHECK=<CheckFileWriters.cmake> -DWORK=<scratch folder> -P CheckFileWritersPlanted.cmake

file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/tools/tool/Read.cpp
  "bool Info(const wxString& path)\n{\n    Kivo::RIFF::CWaveFile wav(path, \"rb\");\n    Kivo::RIFF::CAIFFFile* aiff = new Kivo::RIFF::CAIFFFile(path, wxS(\"r\"));\n    Kivo::RIFF::TplFile<Kivo::RIFF::CForm> form(path, \"rb\");\n    return Fill(wav, 2);\n}\nbool Fill(Kivo::RIFF::CWaveFile& file, int n);\n")
file(WRITE ${WORK}/kivo/audio/Take.cpp
  "class CTake {\n    CTake(const wxString& path) : m_target(path)\n    {\n        m_file = std::make_unique<Kivo::RIFF::CWaveFile>(m_target.GetTempPath(), channels,\n            bytesPerSample, rate, 1);\n    }\n    std::unique_ptr<Kivo::RIFF::CWaveFile> m_file;\n    Kivo::RIFF::CWaveFile* m_other = nullptr;\n};\nbool Captured() { Kivo::RIFF::CWaveFile file(target.GetTempPath(), 2, 2, 48000, 1); }\n")
file(WRITE ${WORK}/kivo/riff/WaveFile.cpp
  "CWaveFile::CWaveFile(const wxString& path, int channels) : CFile(path, \"w+b\") {}\n")

# Build folders of other names, with the check's own planted twin inside, and the binary folder.
set(twin "void Write() { Kivo::RIFF::CWaveFile file(out, 2, 4, 48000, 3); std::ofstream f(\"x\"); }\n")
foreach(build IN ITEMS b cmake-build-release)
  file(WRITE ${WORK}/${build}/CMakeCache.txt "# planted\n")
  file(WRITE ${WORK}/${build}/tests/support/file_writers_planted/tools/tool/Render.cpp "${twin}")
endforeach()
file(WRITE ${WORK}/out/audio/Export.cpp "${twin}")
set(CHECK_DEFINES -DBINARY_DIR=${WORK}/out)

include(${CMAKE_CURRENT_LIST_DIR}/PlantedCheck.cmake)

run_check(FALSE)

file(WRITE ${WORK}/tools/tool/Render.cpp
  "bool Write(const wxString& out)\n{\n    Kivo::RIFF::CWaveFile file(out, 2, 4, 48000, 3);\n    return file.IsOk();\n}\n")
file(WRITE ${WORK}/audio/Export.cpp
  "void Export()\n{\n    auto f = std::make_unique<Kivo::RIFF::CWaveFile>(path,\n        channels, 2, 48000, 1);\n    Kivo::RIFF::CAIFFFile aiff(wxString::FromUTF8(name), \"wb\");\n}\n")
file(WRITE ${WORK}/import/Patch.cpp
  "void Patch() { Kivo::RIFF::TplFile<Kivo::RIFF::CForm> riff(path, \"r+b\"); }\n")
file(WRITE ${WORK}/build-tools/Writer.cpp "${twin}")
run_check(TRUE)
expect_reported("${out}"
  "tools/tool/Render.cpp: CWaveFile file(out, 2"
  "audio/Export.cpp: CWaveFile>(path, channels"
  "audio/Export.cpp: CAIFFFile aiff(wxString::FromUTF8(name), \"wb\""
  "import/Patch.cpp: TplFile<Kivo::RIFF::CForm> riff(path, \"r+b\""
  "build-tools/Writer.cpp: ofstream"
  NOT "Read.cpp" "Take.cpp" "kivo/riff" "b/tests" "cmake-build-release" "out/audio")
file(REMOVE_RECURSE ${WORK})
