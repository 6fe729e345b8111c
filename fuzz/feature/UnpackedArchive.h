#pragma once
// The fuzz input unpacked as a backup archive into a scratch folder, as a restore unpacks
// it. The archive file and the folder go with the object.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <wx/string.h>

#include "FuzzScratch.h"
#include "kivo/zip/Archive.h"

class CUnpackedArchive {
public:
    CUnpackedArchive(const uint8_t* data, size_t size)
        : m_archive(FuzzScratch::Path("backup.zip")), m_folder(FuzzScratch::Path("restore"))
    {
        if (FILE* f = std::fopen(m_archive.c_str(), "wb")) {
            std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
        SQuiet listener;
        m_ok = Kivo::Zip::CArchive(wxString::FromUTF8(m_archive), listener).Extract(Root()) == Kivo::Zip::kZipOk;
    }
    ~CUnpackedArchive()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
        std::remove(m_archive.c_str());
    }
    CUnpackedArchive(const CUnpackedArchive&) = delete;
    CUnpackedArchive& operator=(const CUnpackedArchive&) = delete;

    // Whether the whole archive was unpacked.
    bool IsOk() const { return m_ok; }
    const std::string& Folder() const { return m_folder; }
    wxString Root() const { return wxString::FromUTF8(m_folder); }

private:
    struct SQuiet : Kivo::Zip::IZip {
        int OnZipProgress(double) override { return 0; }
    };

    std::string m_archive;
    std::string m_folder;
    bool m_ok = false;
};
