#pragma once
// The instrument the utilities' tests check against: a model made of catalogue partitions
// on a factory of the test's own, and the command fake with the same partitions in the
// same order. Local files are containers written on the spot.

#include <filesystem>
#include <memory>
#include <ostream>
#include <vector>

#include "FakeCommand.h"
#include "kivo/app/Services.h"
#include "kivo/filemanager/LocalFile.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/util/CommandRef.h"
#include "kivo/filestream/DUZOFileOutputStream.h"
#include "kivo/product/GenericPartitions.h"
#include "kivo/product/ProductFactory.h"
#include "tests/support/TestSupport.h"

// Readable texts in failure messages.
inline void PrintTo(const wxString& text, std::ostream* out)
{
    *out << '"' << text.utf8_string() << '"';
}

namespace FmUtilTest {

// The partition indices of the test instrument.
enum : int32_t { kPiano = 0, kSampLib = 1, kProgram = 2, kNative = 3, kExcluded = 4 };

class CNames final : public Kivo::Product::IPartitionList {
public:
    explicit CNames(std::vector<wxString> names) : m_names(std::move(names)) {}
    int32_t GetPartitionCount() const override { return int32_t(m_names.size()); }
    wxString GetPartitionName(int32_t index) const override { return m_names.at(size_t(index)); }
    void SetPostInfoHook(int32_t, Kivo::Product::IPostInfoHook*) const override {}

private:
    std::vector<wxString> m_names;
};

// Piano takes vpno 5.x and 6.x; Samp Lib takes vsmp3 and vsmp4, refuses factory files of
// format 3; both keep files in their header's bank; Program takes vt4p and has a bundle type;
// the native partition takes every file; "Backup" is excluded from the checks.
class CUtilModel {
public:
    CUtilModel()
    {
        Kivo::Product::CProductBase& product = *Kivo::Product::GetCurrentProduct();
        product.AddPartition(new Kivo::Product::SPartitionPianoV6());
        auto* sampLib = new Kivo::Product::SPartitionSampLibV4_NotV3Factory();
        sampLib->m_fileSpecs.InsertFront(Kivo::Product::MakeFileSpec(Kivo::FileStream::kFileSpecSampLibV3));
        sampLib->m_bankMode = true;
        product.AddPartition(sampLib);
        auto* program = new Kivo::Product::SPartitionProgram(Kivo::Product::CFileSpec(Kivo::FileStream::CTag("vt4p")));
        program->SetBundle({true, "Program Bundle", "vt4pbundle"});
        product.AddPartition(program);
        product.AddPartition(new Kivo::Product::SPartitionNative("Piano (Native)"));
        product.AddPartition(
            new Kivo::Product::SPartitionSettings("Backup", Kivo::Product::CFileSpec(Kivo::FileStream::CTag("vbak"))));
        m_command.AddPartition("Piano", {}, 3);
        m_command.AddPartition("Samp Lib", {10});
        m_command.AddPartition("Program", {10});
        m_command.AddPartition("Piano (Native)");
        m_command.AddPartition("Backup", {0});
        product.OnPartitionList(CNames({"Piano", "Samp Lib", "Program", "Piano (Native)", "Backup"}));
    }

    Kivo::FileManager::Util::CCommandRef Ref() { return Kivo::FileManager::Util::CCommandRef(&m_command); }

    // A container named name.ext with that type, format version, header bank and category.
    // A piano carries a package, whose bank byte is the bank the header reports.
    wxString Write(const std::string& fileName, const char* tag, int32_t version, int32_t bank = -1,
                   const std::string& extra = "", int32_t category = 0)
    {
        const std::filesystem::path path = m_dir / fileName;
        std::vector<unsigned char> payload(16, 0x5A);
        if (std::string(tag) == "vpno")
            payload = Package(bank < 0 ? 0 : bank);
        payload.insert(payload.end(), extra.begin(), extra.end());
        Kivo::FileStream::CMetaData meta(bank, 0, "", -1, int32_t(payload.size()), Kivo::FileStream::CTag(tag), 0,
                                         version, category);
        Kivo::FileStream::DUZOFileOutputStream out(wxString::FromUTF8(path.string()), &meta, 1);
        out.Write(payload.data(), payload.size());
        out.Close();
        return wxString::FromUTF8(path.string());
    }

    // A package of 160 bytes: type word 0x0450, second code 0x0440, the bank byte.
    static std::vector<unsigned char> Package(int32_t bank)
    {
        std::vector<unsigned char> body(160, 0);
        const unsigned char head[] = {'O', 'V', 'S', 'P', 0x04, 0x50};
        std::copy(std::begin(head), std::end(head), body.begin());
        body[22] = 0x04;
        body[23] = 0x40;
        body[24] = static_cast<unsigned char>(bank);
        for (size_t i = 125; i < body.size(); ++i)
            body[i] = static_cast<unsigned char>(i * 7);
        return body;
    }

    wxString WritePlain(const std::string& fileName, const std::string& bytes = "plain bytes")
    {
        const std::filesystem::path path = m_dir / fileName;
        VaskTest::WriteText(path, bytes);
        return wxString::FromUTF8(path.string());
    }

    Kivo::FileManager::CLocalFileCollection Files(std::initializer_list<wxString> paths)
    {
        Kivo::FileManager::CLocalFileCollection files;
        for (const wxString& path : paths)
            files.Add(path);
        return files;
    }

    CFakeCommand m_command;
    VaskTest::CScratchDir m_dir;

private:
    Kivo::Product::CProductFactory m_factory;
    Kivo::TScopedService<Kivo::Product::CProductFactory> m_guard{m_factory};
};

}  // namespace FmUtilTest
