#include "kivo/product/Services.h"

namespace Kivo::Product {

namespace {

class CNoPeek final : public ISampleFilePeek {
public:
    bool Peek(const wxString&, SSampleFilePeek& out) override
    {
        out = SSampleFilePeek();
        return false;
    }
};

class CNoLocalFiles final : public ILocalFileServices {
public:
    bool ReadBankLocation(const wxString&, int32_t&, int32_t&) override { return false; }
    bool GetPackageMainType(const wxString&, int32_t&) override { return false; }
    int32_t SetLocalFileLocation(const wxString&, int32_t, int32_t) override { return 1; }
    bool SanitizeFileNames(const wxString&, const wxString&) override { return false; }
    std::vector<wxString> CollectFiles(const wxString&, bool) override { return {}; }
    bool LoadBackupMeta(const wxString&, std::array<uint32_t, 8>&) override { return false; }
};

CNoPeek g_noPeek;
CNoLocalFiles g_noLocalFiles;
ISampleFilePeek* g_peek = nullptr;
ILocalFileServices* g_localFiles = nullptr;

}  // namespace

void SetSampleFilePeek(ISampleFilePeek* peek) { g_peek = peek; }
ISampleFilePeek& GetSampleFilePeek() { return g_peek ? *g_peek : g_noPeek; }
void SetLocalFileServices(ILocalFileServices* services) { g_localFiles = services; }
ILocalFileServices& GetLocalFileServices() { return g_localFiles ? *g_localFiles : g_noLocalFiles; }

}  // namespace Kivo::Product
