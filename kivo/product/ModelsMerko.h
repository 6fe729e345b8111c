#pragma once
// The Merko pianos, the Zerk X6 and the Ribo 2.

#include "kivo/product/ModelSupport.h"

namespace Kivo::Product {

class CMerko : public CConvertingProduct {
public:
    explicit CMerko(const SCaps& caps);
};

// Merko 2 and 3 share their partition layout.
class CMerko23Base : public CConvertingProduct {
public:
    bool SupportsCurrentSampleFormat() const override { return true; }

protected:
    CMerko23Base(const wxString& name, const SCaps& caps, bool third);
};

class CMerko2 : public CMerko23Base {
public:
    explicit CMerko2(const SCaps& caps);
    int SetKeyboardVariant(uint16_t variant) override;
};

// Model 34: 2 when the OS version is below the minimum (OS 1 with build 1 passes).
int CreateMerko2(const SCaps& caps, CProductBase*& out);

class CMerko3 : public CMerko23Base {
public:
    explicit CMerko3(const SCaps& caps);
    void GetAlternativeCategories(uint32_t code, TCategoryList& list) override;
    bool IsContentVersionSupported(int version) const override { return version == 0 || version == 1; }
};

class CMerko4 : public CTranscodingProduct {
public:
    explicit CMerko4(const SCaps& caps);
    int SetKeyboardVariant(uint16_t variant) override;
    void GetAlternativeCategories(uint32_t code, TCategoryList& list) override
    {
        AddLinkedAlternativeCategories(code, list);
    }
};

// Merko 5 and 6 differ in their data and backup check.
class CMerko56Base : public CTranscodingProduct {
public:
    int SetKeyboardVariant(uint16_t variant) override;

protected:
    CMerko56Base(const SSamplePianoModel& model, const SCaps& caps);
};

class CMerko5 : public CMerko56Base {
public:
    explicit CMerko5(const SCaps& caps);
    // Refuses backups whose sample library is laid out in a "Samples" folder.
    int CheckBackupContentVersion(bool isBundle, const wxString& folder, int archiveContentVersion) override;
};

class CMerko6 : public CMerko56Base {
public:
    explicit CMerko6(const SCaps& caps);
    int CheckBackupContentVersion(bool, const wxString&, int) override { return 0; }
};

// The Zerk X6.
class CNimb : public CProductBase {
public:
    explicit CNimb(const SCaps& caps);
    bool IsContentVersionSupported(int version) const override { return version == 0 || version == 1; }
};

class CRibo2 : public CTranscodingProduct {
public:
    explicit CRibo2(const SCaps& caps);
    int GetLibraryCategories(int mode, uint32_t key, TCategoryList& list) override;
    // Accepts only backups of the instrument's own sample-library bank configuration.
    int CheckBackupContentVersion(bool isBundle, const wxString& folder, int archiveContentVersion) override;

    // 0 no category banks, 1 the 24-bank layout, 2 the 26-bank layout.
    static int32_t SampLibConfigFor(uint32_t osVersion, uint32_t build);
    // The configuration of an unpacked backup archive; 3 when its meta document is missing or invalid.
    int32_t GetSampLibConfig(const wxString& folder) const;
    int32_t GetSampLibConfig() const { return m_sampLibConfig; }

protected:
    ESampleBanks GetSampleBanks() const override;

private:
    const int32_t m_sampLibConfig;
};

}  // namespace Kivo::Product
