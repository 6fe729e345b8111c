#include "kivo/product/Services.h"

#include "kivo/app/Services.h"

namespace Kivo::Product {

namespace {

class CNoPeek final : public ISampleFilePeek {
public:
    bool Peek(const wxString&, SSampleFilePeek& out) override
    {
        // The result is reset as well, so a caller that reuses one record does not see values from
        // an earlier peek.
        out = SSampleFilePeek();
        return false;
    }
};

class CNoLocalFiles final : public ILocalFileServices {
public:
    bool ReadBankLocation(const wxString&, int32_t&, int32_t&) override { return false; }
    bool GetPackageMainType(const wxString&, int32_t&) override { return false; }
    // Nonzero means failure here, since 0 stands for done or unchanged.
    int32_t SetLocalFileLocation(const wxString&, int32_t, int32_t) override { return 1; }
    bool SanitizeFileNames(const wxString&, const wxString&) override { return false; }
    std::vector<wxString> CollectFiles(const wxString&, bool) override { return {}; }
    bool LoadBackupMeta(const wxString&, std::array<uint32_t, 8>&) override { return false; }
};

CNoPeek g_noPeek;
CNoLocalFiles g_noLocalFiles;

}  // namespace

void SetSampleFilePeek(ISampleFilePeek* peek) { Kivo::TService<ISampleFilePeek>::Install(peek); }
ISampleFilePeek& GetSampleFilePeek() { return Kivo::TService<ISampleFilePeek>::GetOr(g_noPeek); }
void SetLocalFileServices(ILocalFileServices* services) { Kivo::TService<ILocalFileServices>::Install(services); }
ILocalFileServices& GetLocalFileServices() { return Kivo::TService<ILocalFileServices>::GetOr(g_noLocalFiles); }

}  // namespace Kivo::Product
