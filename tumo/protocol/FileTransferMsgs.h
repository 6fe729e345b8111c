/*
 * Turns the typed fields of file-transfer messages into wire bytes and back, with one field list
 * serving both directions. TFtMsg casts the object to its own class and calls its Fields with a
 * CFieldWriter or CFieldReader, so a Fields declared in a subclass takes the place of an inherited
 * one. Small templates hold the shapes that several messages share, while acknowledgements built
 * on TAck handle their single result without a visitor. Bodies carry no field tags, so both ends
 * must agree on order, widths and version.
 */
#pragma once
// The 63 message classes of the file-transfer protocol (id 12), by message id. Even
// ids up to 40 are the host's queries and requests, odd ones the instrument's
// replies; 42 to 62 alternate as the table in each class shows. Fields are listed in
// wire order in each class's Fields; defaults are those before a sender fills them.

#include "tumo/protocol/FileTransferFields.h"
#include "tumo/protocol/MsgTemplates.h"

namespace Tumo::Protocol::FileTransfer {

// These limits size the arrays inside the messages. They do not limit what a peer can announce:
// the count on the wire is a u8 and can reach 255, which TRecordList has to cope with.
constexpr uint32_t kMaxPartitionRecords = 32;
constexpr uint32_t kMaxBankRecords = 32;
constexpr uint32_t kPartitionFlags = 13;

// One partition of the partition list. Flags 1 to 13 in wire order (index 0 is flag 1);
// 11 and 12 travel from version 5, 13 from version 10.
struct SPartRecord {
    SText m_name;
    uint32_t m_unit = 0;      // allocation unit in bytes
    uint32_t m_overhead = 0;  // per-file overhead in bytes
    uint32_t m_granule = 0;   // write granule in bytes
    uint32_t m_fourth = 0;
    bool m_flags[kPartitionFlags] = {};

    template <class V>
    void Fields(V& v)
    {
        v.Text(m_name);
        v.U32(m_unit);
        v.U32(m_overhead);
        v.U32(m_granule);
        v.U32(m_fourth);
        // These ten flags travel in every version. With a 5-byte name a record takes 4 + 5 + 16 +
        // 10 = 35 bytes before version 5, 37 from version 5 and 38 from version 10. Nothing in the
        // record states its size, so a wrong version would shift every record after it.
        for (int i = 0; i < 10; ++i)
            v.Flag8(m_flags[i]);
        if (v.Version() >= 5) {
            v.Flag8(m_flags[10]);
            v.Flag8(m_flags[11]);
        }
        // When a gate is closed the writer drops the flag without notice, and the reader leaves it
        // as it was, which is false in a fresh record.
        if (v.Version() >= 10)
            v.Flag8(m_flags[12]);
    }
};

// Takes 8 bytes plus the name: a length word, the name's bytes and the number of locations. A
// 3-byte name makes 11 bytes.
struct SBankRecord {
    SText m_name;
    uint32_t m_locations = 0;

    template <class V>
    void Fields(V& v)
    {
        v.Text(m_name);
        v.U32(m_locations);
    }
};

// A list of at most 32 records behind a u8 count. Records past 32 are read and dropped
// within the frame, and m_cut says so; a writer writes at most 32.
template <class TRecord, uint32_t Max>
struct TRecordList {
    // After a read this is the number of records stored, not the number sent, so it can be used
    // directly as the bound for m_records.
    uint32_t m_count = 0;
    bool m_cut = false;
    TRecord m_records[Max];

    template <class V>
    void Fields(V& v)
    {
        // The two directions need separate code here. The choice must be made at compile time
        // because Failed exists only in the reader, and the other branch would not compile for a
        // writer.
        if constexpr (V::kWrites) {
            // The cap applies to the count byte as well as to the loop, so the two agree: with Max
            // 32 and m_count 40, the byte says 32 and 32 records follow. m_count itself is not
            // changed.
            uint32_t n = m_count < Max ? m_count : Max;
            v.U8(n);
            for (uint32_t i = 0; i < n; ++i)
                m_records[i].Fields(v);
        } else {
            uint32_t n = 0;
            v.U8(n);
            // With Max 32 and 40 records sent, m_count becomes 32 and m_cut true, but the loop
            // below still runs to 40.
            m_count = n < Max ? n : Max;
            m_cut = n > Max;
            // Stopping on failure keeps a short frame with a large count from being walked to the
            // end. m_count is already set by then, so after a failed read it may cover records
            // that were never filled.
            for (uint32_t i = 0; i < n && !v.Failed(); ++i) {
                // Records past Max are parsed into this throwaway object, because their names vary
                // in length and only reading them shows where the next one starts.
                TRecord scratch;
                (i < Max ? m_records[i] : scratch).Fields(v);
            }
        }
    }
};

// ---- 0..9: lists, begin and end, partition state ----

class CQryPartList final : public TFtEmpty<0, CQryPartList> {
public:
    using TFtEmpty::TFtEmpty;
};

class CRpyPartList final : public TFtMsg<1, CRpyPartList> {
public:
    using TFtMsg::TFtMsg;
    // Holds the error default until a sender sets it, so a reply sent without being filled reports
    // a failure.
    uint32_t m_result = kDefaultResult;
    TRecordList<SPartRecord, kMaxPartitionRecords> m_list;

    template <class V>
    void Fields(V& v)
    {
        v.U32(m_result);
        // The list follows whatever the result is. An error reply with no records still has a zero
        // count byte, which makes a body of 5 bytes.
        m_list.Fields(v);
    }
};

class CQryBankList final : public TFtMsg<2, CQryBankList> {
public:
    using TFtMsg::TFtMsg;
    int32_t m_partition = -1;
    template <class V>
    void Fields(V& v) { v.U32(m_partition); }
};

class CRpyBankList final : public TFtMsg<3, CRpyBankList> {
public:
    using TFtMsg::TFtMsg;
    uint32_t m_result = kDefaultResult;
    // An unset -1 travels as the word 0xFFFFFFFF and is cast back to -1 on reading, so "unset"
    // survives the trip although the wire word is unsigned.
    int32_t m_partition = -1;
    TRecordList<SBankRecord, kMaxBankRecords> m_list;

    template <class V>
    void Fields(V& v)
    {
        v.U32(m_result);
        v.U32(m_partition);
        m_list.Fields(v);
    }
};

// A message whose body is one partition number.
template <int32_t Id, class TDerived>
class TPartitionMsg : public TFtMsg<Id, TDerived> {
public:
    using TFtMsg<Id, TDerived>::TFtMsg;
    int32_t m_partition = -1;
    template <class V>
    void Fields(V& v) { v.U32(m_partition); }
};

// A result followed by a partition number.
template <int32_t Id, class TDerived>
class TResultPartitionMsg : public TFtMsg<Id, TDerived> {
public:
    using TFtMsg<Id, TDerived>::TFtMsg;
    // The result goes first, ahead of the partition, as in the other replies here that carry one.
    uint32_t m_result = kDefaultResult;
    int32_t m_partition = -1;
    template <class V>
    void Fields(V& v)
    {
        v.U32(m_result);
        v.U32(m_partition);
    }
};

class CReqBegin final : public TPartitionMsg<4, CReqBegin> {
public:
    using TPartitionMsg::TPartitionMsg;
};

class CAckBegin final : public TResultPartitionMsg<5, CAckBegin> {
public:
    using TResultPartitionMsg::TResultPartitionMsg;
};

class CReqEnd final : public TFtEmpty<6, CReqEnd> {
public:
    using TFtEmpty::TFtEmpty;
};

// Built on CAckBase, not TFtMsg, so it has no Fields: the base writes and reads the one result
// word itself and takes the id from its constructor.
class CAckEnd final : public TAck<7> {
public:
    using TAck::TAck;
};

class CQryPartState final : public TPartitionMsg<8, CQryPartState> {
public:
    using TPartitionMsg::TPartitionMsg;
};

// Space in allocation units of the partition.
class CRpyPartState final : public TFtMsg<9, CRpyPartState> {
public:
    using TFtMsg::TFtMsg;
    uint32_t m_result = kDefaultResult;
    uint32_t m_files = 0;
    uint32_t m_free = 0;
    uint32_t m_used = 0;
    uint32_t m_deleted = 0;
    uint32_t m_fifth = 0;

    template <class V>
    void Fields(V& v)
    {
        // Six words in every version, 24 bytes in all, sent even when the result reports an error.
        v.U32(m_result);
        v.U32(m_files);
        v.U32(m_free);
        v.U32(m_used);
        v.U32(m_deleted);
        v.U32(m_fifth);
    }
};

// ---- 10..33: single files ----

// A request whose body is the bank and location of one file.
template <int32_t Id, class TDerived>
class TReqFileMsg : public TFtMsg<Id, TDerived, CReqFile> {
public:
    using TFtMsg<Id, TDerived, CReqFile>::TFtMsg;
    // The base depends on a template parameter, so FileFields is only found through this->;
    // without it the call does not compile.
    template <class V>
    void Fields(V& v) { this->FileFields(v); }
};

// A reply whose body is result, bank and location.
template <int32_t Id, class TDerived>
class TRpyFileMsg : public TFtMsg<Id, TDerived, CRpyFile> {
public:
    using TFtMsg<Id, TDerived, CRpyFile>::TFtMsg;
    // The inherited constructor can take the request being answered and copies its bank and
    // location. A reply built from a request for bank 2, location 7 therefore names the same file
    // with no further work; without a request both are -1.
    template <class V>
    void Fields(V& v) { this->FileFields(v); }
};

// Time in seconds (-1 none); the type tag packs four characters, the first one highest.
class CReqFileCreate final : public TFtMsg<10, CReqFileCreate, CReqFile> {
public:
    using TFtMsg::TFtMsg;
    uint32_t m_size = 0;
    // For example, the characters "abcd" pack to 0x61626364, which puts them on the big-endian
    // wire in reading order.
    uint32_t m_type = 0;
    // Starts at 0, not at the -1 that stands for no time, so a sender without a time has to set
    // it.
    int32_t m_time = 0;
    int32_t m_category = -1;
    SText m_name;

    template <class V>
    void Fields(V& v)
    {
        FileFields(v);
        v.U32(m_size);
        v.U32(m_type);
        v.U32(m_time);
        v.U32(m_category);
        // Six words, 24 bytes, come before the name. A 5-byte name adds its length word and 5
        // bytes, for a body of 33.
        v.Text(m_name);
    }
};

class CAckFileCreate final : public TRpyFileMsg<11, CAckFileCreate> {
public:
    using TRpyFileMsg::TRpyFileMsg;
};

class CReqFileOpen final : public TReqFileMsg<12, CReqFileOpen> {
public:
    using TReqFileMsg::TReqFileMsg;
};

class CAckFileOpen final : public TRpyFileMsg<13, CAckFileOpen> {
public:
    using TRpyFileMsg::TRpyFileMsg;
};

class CReqFileClose final : public TReqFileMsg<14, CReqFileClose> {
public:
    using TReqFileMsg::TReqFileMsg;
};

class CAckFileClose final : public TRpyFileMsg<15, CAckFileClose> {
public:
    using TRpyFileMsg::TRpyFileMsg;
};

// Data at a byte offset of the file; a received message refers into the frame.
class CReqFileWrite final : public TFtMsg<16, CReqFileWrite, CReqFile> {
public:
    using TFtMsg::TFtMsg;
    uint32_t m_offset = 0;
    // Holds a pointer and a length, not a copy. A sender must keep the bytes alive until the body
    // is written, and a handler that needs them after the frame has been handled must copy them.
    SBulk m_data;

    template <class V>
    void Fields(V& v)
    {
        FileFields(v);
        v.U32(m_offset);
        // Three words and the length come first, so the data starts 16 bytes into the body. The
        // reader refuses data that is not on a byte boundary, so a field added before it must take
        // whole bytes.
        v.Bulk(m_data);
    }
};

class CAckFileWrite final : public TRpyFileMsg<17, CAckFileWrite> {
public:
    using TRpyFileMsg::TRpyFileMsg;
};

class CReqFileRead final : public TFtMsg<18, CReqFileRead, CReqFile> {
public:
    using TFtMsg::TFtMsg;
    uint32_t m_offset = 0;
    uint32_t m_length = 0;

    template <class V>
    void Fields(V& v)
    {
        FileFields(v);
        v.U32(m_offset);
        v.U32(m_length);
    }
};

class CAckFileRead final : public TFtMsg<19, CAckFileRead, CRpyFile> {
public:
    using TFtMsg::TFtMsg;
    // Building the reply from its request copies only bank and location. The offset stays 0 until
    // the sender sets it.
    uint32_t m_offset = 0;
    SBulk m_data;

    template <class V>
    void Fields(V& v)
    {
        FileFields(v);
        v.U32(m_offset);
        v.Bulk(m_data);
    }
};

class CReqFileDelete final : public TReqFileMsg<20, CReqFileDelete> {
public:
    using TReqFileMsg::TReqFileMsg;
};

class CAckFileDelete final : public TRpyFileMsg<21, CAckFileDelete> {
public:
    using TRpyFileMsg::TRpyFileMsg;
};

// Two addresses: source (or first) and destination (or second).
template <int32_t Id, class TDerived>
class TReqTwoFiles : public TFtMsg<Id, TDerived> {
public:
    using TFtMsg<Id, TDerived>::TFtMsg;
    int32_t m_bank = -1;
    int32_t m_location = -1;
    int32_t m_destBank = -1;
    int32_t m_destLocation = -1;

    template <class V>
    void Fields(V& v)
    {
        v.U32(m_bank);
        v.U32(m_location);
        v.U32(m_destBank);
        v.U32(m_destLocation);
    }
};

// Reuses the request's four address words and puts the result in front of them, for a body of 20
// bytes. TFtMsg casts to TDerived, so it finds this Fields and not the hidden one of the request.
template <int32_t Id, class TDerived>
class TAckTwoFiles : public TReqTwoFiles<Id, TDerived> {
public:
    using TReqTwoFiles<Id, TDerived>::TReqTwoFiles;
    uint32_t m_result = kDefaultResult;

    template <class V>
    void Fields(V& v)
    {
        v.U32(m_result);
        // The qualified name is needed: a plain Fields(v) would call this same function again
        // without end.
        TReqTwoFiles<Id, TDerived>::Fields(v);
    }
};

class CReqFileCopy final : public TReqTwoFiles<22, CReqFileCopy> {
public:
    using TReqTwoFiles::TReqTwoFiles;
};

class CAckFileCopy final : public TAckTwoFiles<23, CAckFileCopy> {
public:
    using TAckTwoFiles::TAckTwoFiles;
};

class CReqFileMove final : public TReqTwoFiles<24, CReqFileMove> {
public:
    using TReqTwoFiles::TReqTwoFiles;
};

class CAckFileMove final : public TAckTwoFiles<25, CAckFileMove> {
public:
    using TAckTwoFiles::TAckTwoFiles;
};

class CReqFileSwap final : public TReqTwoFiles<26, CReqFileSwap> {
public:
    using TReqTwoFiles::TReqTwoFiles;
};

// Unlike copy and move, only the result.
class CAckFileSwap final : public TFtMsg<27, CAckFileSwap> {
public:
    using TFtMsg::TFtMsg;
    // The body does not say which files were swapped, so the receiver has to know from its own
    // request which one is being answered.
    uint32_t m_result = kDefaultResult;
    template <class V>
    void Fields(V& v) { v.U32(m_result); }
};

class CReqFileRename final : public TFtMsg<28, CReqFileRename, CReqFile> {
public:
    using TFtMsg::TFtMsg;
    SText m_name;

    template <class V>
    void Fields(V& v)
    {
        FileFields(v);
        v.Text(m_name);
    }
};

class CAckFileRename final : public TRpyFileMsg<29, CAckFileRename> {
public:
    using TRpyFileMsg::TRpyFileMsg;
};

class CQryFileInfo final : public TReqFileMsg<30, CQryFileInfo> {
public:
    using TReqFileMsg::TReqFileMsg;
};

// Status travels from version 4, the CRC-32 from version 10. Time in seconds.
class CRpyFileInfo final : public TFtMsg<31, CRpyFileInfo, CRpyFile> {
public:
    using TFtMsg::TFtMsg;
    uint32_t m_size = 0;
    uint32_t m_type = 0;
    int32_t m_category = 0;
    int32_t m_time = 0;
    // A property of the file, unrelated to v.Version(), which decides the layout below.
    int32_t m_version = -1;
    SText m_name;
    int32_t m_span = 0;
    int32_t m_status = 0;
    uint32_t m_crc = 0;

    template <class V>
    void Fields(V& v)
    {
        FileFields(v);
        v.U32(m_size);
        v.U32(m_type);
        v.U32(m_category);
        v.U32(m_time);
        v.U32(m_version);
        v.Text(m_name);
        v.U32(m_span);
        // The gated words come last, so an older body is the start of a newer one. Version 3 has
        // neither word, versions 4 to 9 have the status only, and version 10 has both. A word that
        // is not sent keeps its default 0, which looks the same as a real 0.
        if (v.Version() >= 4)
            v.U32(m_status);
        if (v.Version() >= 10)
            v.U32(m_crc);
    }
};

// The first file after the given location (-1: the first of the bank).
class CQryFileIterate final : public TFtMsg<32, CQryFileIterate, CReqFile> {
public:
    using TFtMsg::TFtMsg;
    uint32_t m_reserved = 0;

    template <class V>
    void Fields(V& v)
    {
        FileFields(v);
        v.U32(m_reserved);
    }
};

// With result 1 the bank in which the search ended.
class CRpyFileIterate final : public TRpyFileMsg<33, CRpyFileIterate> {
public:
    using TRpyFileMsg::TRpyFileMsg;
};

// ---- 34..41: erase, dependencies ----

class CReqEraseBlock final : public TFtMsg<34, CReqEraseBlock> {
public:
    using TFtMsg::TFtMsg;
    uint32_t m_amount = 0;
    template <class V>
    void Fields(V& v) { v.U32(m_amount); }
};

class CAckEraseBlock final : public TAck<35> {
public:
    using TAck::TAck;
};

class CReqEraseAll final : public TFtEmpty<36, CReqEraseAll> {
public:
    using TFtEmpty::TFtEmpty;
};

class CAckEraseAll final : public TAck<37> {
public:
    using TAck::TAck;
};

class CQryEraseStatus final : public TFtEmpty<38, CQryEraseStatus> {
public:
    using TFtEmpty::TFtEmpty;
};

// Busy is non-zero while the erase runs.
class CRpyEraseStatus final : public TFtMsg<39, CRpyEraseStatus> {
public:
    using TFtMsg::TFtMsg;
    uint32_t m_result = kDefaultResult;
    uint32_t m_total = 0;
    uint32_t m_done = 0;
    // Starts non-zero, so a reply that was never filled does not look like a finished erase.
    uint32_t m_busy = 2;

    template <class V>
    void Fields(V& v)
    {
        v.U32(m_result);
        v.U32(m_total);
        v.U32(m_done);
        v.U32(m_busy);
    }
};

class CQryFileGetDependency final : public TReqFileMsg<40, CQryFileGetDependency> {
public:
    using TReqFileMsg::TReqFileMsg;
};

// Joins two independent bases: TFtMsg supplies the id and the file address, CDepBase the list.
// m_count is kept as received and may exceed the array, so loop to GetEntryCount: for a count of
// 12 it gives 8.
class CRpyFileGetDependency final : public TFtMsg<41, CRpyFileGetDependency, CRpyFile>, public CDepBase {
public:
    using TFtMsg::TFtMsg;

    template <class V>
    void Fields(V& v)
    {
        FileFields(v);
        // The list depends on the version although no gate is visible here: its entries carry
        // three more words from version 9.
        DepFields(v);
    }
};

// ---- 42..62: notices, invalidation, focus, category, dependencies, reset, convert ----

class CInvalidatePart final : public TPartitionMsg<42, CInvalidatePart> {
public:
    using TPartitionMsg::TPartitionMsg;
};

class CInvalidateBank final : public TFtMsg<43, CInvalidateBank> {
public:
    using TFtMsg::TFtMsg;
    int32_t m_partition = -1;
    int32_t m_bank = -1;

    template <class V>
    void Fields(V& v)
    {
        v.U32(m_partition);
        v.U32(m_bank);
    }
};

// Names the partition as well, unlike CReqFile, so the notice can be understood without a current
// partition.
class CInvalidateFile final : public TFtMsg<44, CInvalidateFile> {
public:
    using TFtMsg::TFtMsg;
    int32_t m_partition = -1;
    int32_t m_bank = -1;
    int32_t m_location = -1;

    template <class V>
    void Fields(V& v)
    {
        v.U32(m_partition);
        v.U32(m_bank);
        v.U32(m_location);
    }
};

class CReqInvalidateEnable final : public TFtMsg<45, CReqInvalidateEnable> {
public:
    using TFtMsg::TFtMsg;
    int32_t m_partition = -1;
    bool m_enable = true;

    template <class V>
    void Fields(V& v)
    {
        v.U32(m_partition);
        // Takes a whole word, unlike the one-byte flags of a partition record. It is written as 0
        // or 1, and any non-zero word reads as true.
        v.Bool32(m_enable);
    }
};

class CAckInvalidateEnable final : public TResultPartitionMsg<46, CAckInvalidateEnable> {
public:
    using TResultPartitionMsg::TResultPartitionMsg;
};

class CReqFileSetFocus final : public TReqFileMsg<47, CReqFileSetFocus> {
public:
    using TReqFileMsg::TReqFileMsg;
};

class CAckFileSetFocus final : public TRpyFileMsg<48, CAckFileSetFocus> {
public:
    using TRpyFileMsg::TRpyFileMsg;
};

class CQryFileGetFocus final : public TFtEmpty<49, CQryFileGetFocus> {
public:
    using TFtEmpty::TFtEmpty;
};

class CRpyFileGetFocus final : public TRpyFileMsg<50, CRpyFileGetFocus> {
public:
    using TRpyFileMsg::TRpyFileMsg;
};

class CReqFileSetCategory final : public TFtMsg<51, CReqFileSetCategory, CReqFile> {
public:
    using TFtMsg::TFtMsg;
    int32_t m_category = -1;

    template <class V>
    void Fields(V& v)
    {
        FileFields(v);
        v.U32(m_category);
    }
};

class CAckFileSetCategory final : public TRpyFileMsg<52, CAckFileSetCategory> {
public:
    using TRpyFileMsg::TRpyFileMsg;
};

// Has the same list layout as the reply to the dependency query, but no result word in front of
// the address.
class CReqFileSetDependency final : public TFtMsg<53, CReqFileSetDependency, CReqFile>, public CDepBase {
public:
    using TFtMsg::TFtMsg;

    template <class V>
    void Fields(V& v)
    {
        FileFields(v);
        DepFields(v);
    }
};

class CAckFileSetDependency final : public TRpyFileMsg<54, CAckFileSetDependency> {
public:
    using TRpyFileMsg::TRpyFileMsg;
};

class CReqEraseCancel final : public TFtEmpty<55, CReqEraseCancel> {
public:
    using TFtEmpty::TFtEmpty;
};

class CAckEraseCancel final : public TAck<56> {
public:
    using TAck::TAck;
};

class CReqReset final : public TFtEmpty<57, CReqReset> {
public:
    using TFtEmpty::TFtEmpty;
};

class CAckReset final : public TAck<58> {
public:
    using TAck::TAck;
};

class CReqFileConvert final : public TReqFileMsg<59, CReqFileConvert> {
public:
    using TReqFileMsg::TReqFileMsg;
};

class CAckFileConvert final : public TRpyFileMsg<60, CAckFileConvert> {
public:
    using TRpyFileMsg::TRpyFileMsg;
};

class CQryContentVersion final : public TFtEmpty<61, CQryContentVersion> {
public:
    using TFtEmpty::TFtEmpty;
};

// No result: the body is the version itself.
class CRpyContentVersion final : public TFtMsg<62, CRpyContentVersion> {
public:
    // Declares its own constructor so that a reply can be made with its value in one step. The
    // default keeps it constructible from the protocol alone, like the other messages here.
    explicit CRpyContentVersion(Port::CProtocolBase& protocol, uint32_t version = 0)
        : TFtMsg(protocol), m_version(version)
    {
    }
    // This is the payload, not the protocol version that gates fields elsewhere.
    uint32_t m_version;
    template <class V>
    void Fields(V& v) { v.U32(m_version); }
};

}  // namespace Tumo::Protocol::FileTransfer
