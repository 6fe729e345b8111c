#pragma once
// Generic, Zerk 4, Ulvar, Ulvar 2 and Ribo.

#include "kivo/product/ModelSupport.h"

namespace Kivo::Product {

// Serves an instrument whose model id the factory does not know (when allowed).
class CGeneric : public CProductBase {
public:
    explicit CGeneric(const SCaps& caps);
    SPartition* GetPartition(const wxString&) const override { return m_generic; }
    SPartition* GetPartitionAt(uint32_t) const override { return m_generic; }
    bool IsContentVersionSupported(int) const override { return true; }
    void OnPartitionList(const IPartitionList&) override {}

private:
    SPartition* m_generic;
};

class CZerk4Base : public CProductBase, public Kivo::FileStream::IConvert {
public:
    explicit CZerk4Base(const SCaps& caps);
    ~CZerk4Base() override = default;
    Kivo::FileStream::IConvert* GetConvert() override { return this; }
    int CheckBackupContentVersion(bool isBundle, const wxString& folder, int archiveContentVersion) override;
    int32_t Convert(const CTag& type, int32_t streamKind, int32_t category, int32_t bank, int32_t location,
                    int32_t* newBank, int32_t* newLocation) override;

protected:
    const CTag m_performanceType;
};

class CZerk4_FTv7 : public CZerk4Base {
public:
    explicit CZerk4_FTv7(const SCaps& caps);
    bool IsContentVersionSupported(int version) const override { return version == 0; }
};

class CZerk4_FTv8 : public CZerk4Base {
public:
    explicit CZerk4_FTv8(const SCaps& caps);
    bool IsContentVersionSupported(int version) const override { return static_cast<uint32_t>(version) < 2; }
};

// Model 36: the class by file-transfer protocol version; always 0.
int CreateZerk4(const SCaps& caps, CProductBase*& out);
bool GetZerk4VersionRange(int32_t modelId, uint32_t& lowest, uint32_t& recommended);

// The two Ulvar pianos share their partition layout; the second generation
// takes format-4 samples with two sound slots per program.
class CUlvar : public CTranscodingProduct {
public:
    explicit CUlvar(const SCaps& caps);
    int SetKeyboardVariant(uint16_t variant) override;
};

class CUlvar2 : public CTranscodingProduct {
public:
    explicit CUlvar2(const SCaps& caps);
    int SetKeyboardVariant(uint16_t variant) override;
    int CheckBackupContentVersion(bool, const wxString&, int) override { return 0; }
};

class CRibo : public CProductBase {
public:
    explicit CRibo(const SCaps& caps);
    void GetAlternativeCategories(uint32_t code, TCategoryList& list) override { list.push_back(-1); }
    bool SupportsCurrentSampleFormat() const override { return true; }
    // Brings an older backup archive into the current folder layout.
    int CheckBackupContentVersion(bool isBundle, const wxString& folder, int archiveContentVersion) override;
};

}  // namespace Kivo::Product
