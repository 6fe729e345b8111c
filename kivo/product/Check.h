#pragma once
// Content checks of a partition, run after the instrument has listed its files.

#include <cstdint>

#include <wx/string.h>

#include "kivo/product/AcceptedFiles.h"
#include "kivo/product/Services.h"

namespace Kivo::Product {

// The maker's web address shown in the content messages.
inline const wxString kMakerWebAddress(wxS("www.vaskinstruments.com"));

class CCheck {
public:
    enum EKind : int32_t { kFileStatus = 0, kFileCount = 1, kFileCountNonZero = 2, kFileVersion = 3, kOldPedalSounds = 4 };

    CCheck(int32_t kind, const wxString& message) : m_message(message), m_kind(kind) {}
    CCheck(const CCheck&) = default;
    virtual ~CCheck() = default;

    virtual CCheck* Clone() const = 0;
    virtual bool CheckFile(const IInstrumentFile& file) = 0;
    virtual bool CheckPartition(const IPartitionFiles& partition) = 0;

    wxString GetMessage() const { return m_message; }
    int32_t GetKind() const { return m_kind; }
    bool operator==(const CCheck& other) const { return m_kind == other.m_kind; }

protected:
    wxString m_message;
    int32_t m_kind;
};

// Every file has status 0; the message names the first bad file's problem.
class CCheckFileStatus : public CCheck {
public:
    explicit CCheckFileStatus(const wxString& itemNoun);
    CCheck* Clone() const override { return new CCheckFileStatus(*this); }
    bool CheckFile(const IInstrumentFile& file) override;
    bool CheckPartition(const IPartitionFiles& partition) override;

private:
    wxString m_itemNoun;
};

// The partition holds exactly m_count files.
class CCheckFileCnt : public CCheck {
public:
    CCheckFileCnt(const wxString& itemNoun, uint32_t count);
    CCheck* Clone() const override { return new CCheckFileCnt(m_itemNoun, m_count); }
    bool CheckFile(const IInstrumentFile&) override { return true; }
    bool CheckPartition(const IPartitionFiles& partition) override;

private:
    wxString m_itemNoun;
    uint32_t m_count;
};

// The partition is not empty.
class CCheckFileCntNonZero : public CCheck {
public:
    explicit CCheckFileCntNonZero(const wxString& itemNoun);
    CCheck* Clone() const override { return new CCheckFileCntNonZero(*this); }
    bool CheckFile(const IInstrumentFile&) override { return true; }
    bool CheckPartition(const IPartitionFiles& partition) override;
};

// Every file has at least format version m_minVersion (unsigned; -1 passes).
class CCheckFileVersion : public CCheck {
public:
    CCheckFileVersion(int32_t minVersion, const wxString& message);
    CCheck* Clone() const override { return new CCheckFileVersion(*this); }
    bool CheckFile(const IInstrumentFile& file) override;
    bool CheckPartition(const IPartitionFiles& partition) override;

private:
    int32_t m_minVersion;
};

// Marks every piano file of a pedal partition with the status of a bad one, so
// that the file-status check after it reports them. Never fails.
class CCheckOldPedalSounds : public CCheck {
public:
    CCheckOldPedalSounds();
    CCheck* Clone() const override { return new CCheckOldPedalSounds(*this); }
    bool CheckFile(const IInstrumentFile& file) override;
    bool CheckPartition(const IPartitionFiles& partition) override;

private:
    int32_t m_status = 0;
};

class CCheckList : public CListBase<CCheck> {
public:
    // Runs the checks in order; at the first failure keeps its message and kind.
    bool RunPartitionChecks(const IPartitionFiles& partition);
    bool RunFileChecks(const IInstrumentFile& file);
    wxString GetLastMessage() const { return m_lastMessage; }
    int32_t GetLastKind() const { return m_lastKind; }

private:
    // Runs the checks in order up to the first that does not pass, keeping its message and kind.
    template <class TPasses>
    bool RunChecks(TPasses passes);

    wxString m_lastMessage;
    int32_t m_lastKind = 0;
};

}  // namespace Kivo::Product
