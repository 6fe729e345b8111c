#pragma once
// Field encodings of the file-transfer protocol and the bases its message classes
// share. Each message lists its body once, in a Fields(visitor) template; the writer
// and the reader below walk that list, so a class's layout is written down in one
// place. Integers are big-endian u32 unless a field says u8. Gated fields test the
// version of the protocol object the message belongs to, never the frame's.

#include <cstdint>
#include <string_view>

#include "tumo/BoundedReader.h"
#include "tumo/port/Port.h"
#include "tumo/protocol/Dependency.h"

namespace Tumo::Protocol::FileTransfer {

constexpr int32_t kProtocolId = 12;
constexpr int32_t kLowestVersion = 3;
constexpr int32_t kHighestVersion = 10;
constexpr uint32_t kMaxDeps = 8;
constexpr uint32_t kTextSize = 128;  // text buffer, zero-terminated: at most 127 bytes
constexpr uint32_t kDefaultResult = 18;  // "Internal error": a reply that was never filled

// An 8-bit text of at most 127 bytes.
struct SText {
    void Set(std::string_view bytes);
    std::string_view Get() const { return {m_bytes, m_length}; }
    uint32_t GetLength() const { return m_length; }

    char m_bytes[kTextSize] = {};
    uint32_t m_length = 0;
};

// Bytes that a received message refers to in place, in the frame being handled.
struct SBulk {
    const uint8_t* m_data = nullptr;
    uint32_t m_length = 0;
};

// Writes the fields a message lists. Takes them by reference only to share the
// field lists with the reader; nothing is changed.
class CFieldWriter {
public:
    static constexpr bool kWrites = true;
    CFieldWriter(CBitStreamO& stream, int32_t version) : m_stream(stream), m_version(version) {}
    int32_t Version() const { return m_version; }
    template <class T>
    void U32(T& value) { m_stream.WriteU32(static_cast<uint32_t>(value)); }
    template <class T>
    void U8(T& value) { m_stream.WriteU8(static_cast<uint8_t>(value)); }
    void Bool32(bool& value) { m_stream.WriteU32(value ? 1 : 0); }
    void Flag8(bool& value) { m_stream.WriteU8(value ? 1 : 0); }
    void Flag8Exact(bool& value) { Flag8(value); }
    void Text(SText& text);
    void Bulk(SBulk& bulk);
    void Deps(uint32_t& count, SDepSpec (&specs)[kMaxDeps]);

private:
    CBitStreamO& m_stream;
    int32_t m_version;
};

// Reads the fields a message lists, never past the frame's payload: a field that does
// not fit fails the reader and the message reaches no handler.
class CFieldReader {
public:
    static constexpr bool kWrites = false;
    CFieldReader(CBoundedReader& reader, int32_t version) : m_reader(reader), m_version(version) {}
    int32_t Version() const { return m_version; }
    bool Failed() const { return m_reader.Failed(); }
    template <class T>
    void U32(T& value) { value = static_cast<T>(m_reader.ReadU32()); }
    template <class T>
    void U8(T& value) { value = static_cast<T>(m_reader.ReadU8()); }
    // True for any non-zero word or byte.
    void Bool32(bool& value) { value = m_reader.ReadU32() != 0; }
    void Flag8(bool& value) { value = m_reader.ReadU8() != 0; }
    // True only for the byte 1.
    void Flag8Exact(bool& value) { value = m_reader.ReadU8() == 1; }
    // All N bytes are consumed; the first 127 are kept.
    void Text(SText& text);
    void Bulk(SBulk& bulk);
    // The count is kept as sent; at most 8 entries follow it.
    void Deps(uint32_t& count, SDepSpec (&specs)[kMaxDeps]);
    // Steps over whole bytes (records the message has no room for).
    void Skip(uint32_t bytes) { m_reader.SkipBytes(bytes); }

private:
    CBoundedReader& m_reader;
    int32_t m_version;
};

// A message class with a fixed id whose body is TDerived::Fields.
template <int32_t Id, class TDerived, class TBase = Port::CMsgBase>
class TFtMsg : public TBase {
public:
    static constexpr int32_t kId = Id;
    using TBase::TBase;
    int32_t GetMsgId() const override { return Id; }

protected:
    void WriteBody(CBitStreamO& stream, bool) const override
    {
        CFieldWriter writer(stream, this->GetProtocol().GetVersion());
        const_cast<TDerived&>(static_cast<const TDerived&>(*this)).Fields(writer);
    }
    void ReadBody(CBoundedReader& reader) override
    {
        CFieldReader fields(reader, this->GetProtocol().GetVersion());
        static_cast<TDerived&>(*this).Fields(fields);
    }
};

// A message without body.
template <int32_t Id, class TDerived>
class TFtEmpty : public TFtMsg<Id, TDerived> {
public:
    using TFtMsg<Id, TDerived>::TFtMsg;
    template <class V>
    void Fields(V&) {}
};

// Requests that name one file of the current partition.
class CReqFile : public Port::CMsgBase {
public:
    using CMsgBase::CMsgBase;
    int32_t m_bank = -1;
    int32_t m_location = -1;

protected:
    template <class V>
    void FileFields(V& v)
    {
        v.U32(m_bank);
        v.U32(m_location);
    }
};

// Replies about one file; built from the request they answer, or with the address unset.
class CRpyFile : public Port::CMsgBase {
public:
    explicit CRpyFile(Port::CProtocolBase& protocol, const CReqFile* request = nullptr)
        : CMsgBase(protocol), m_bank(request ? request->m_bank : -1), m_location(request ? request->m_location : -1)
    {
    }
    uint32_t m_result = kDefaultResult;
    int32_t m_bank;
    int32_t m_location;

protected:
    template <class V>
    void FileFields(V& v)
    {
        v.U32(m_result);
        v.U32(m_bank);
        v.U32(m_location);
    }
};

// An acknowledgement whose body is the result only; the id is the object's.
class CAckBase : public Port::CMsgBase {
public:
    CAckBase(Port::CProtocolBase& protocol, int32_t msgId) : CMsgBase(protocol), m_msgId(msgId) {}
    int32_t GetMsgId() const override { return m_msgId; }
    uint32_t m_result = kDefaultResult;
    int32_t m_msgId;

protected:
    void WriteBody(CBitStreamO& stream, bool) const override { stream.WriteU32(m_result); }
    void ReadBody(CBoundedReader& reader) override { m_result = reader.ReadU32(); }
};

template <int32_t Id>
class TAck : public CAckBase {
public:
    static constexpr int32_t kId = Id;
    explicit TAck(Port::CProtocolBase& protocol) : CAckBase(protocol, Id) {}
};

// A dependency list: the count as sent and at most 8 entries.
class CDepBase {
public:
    CDepBase() = default;
    CDepBase(const CDepBase&) = default;
    CDepBase& operator=(const CDepBase&) = default;
    virtual ~CDepBase() = default;
    // The entries that travel: min(count, 8).
    uint32_t GetEntryCount() const { return m_count < kMaxDeps ? m_count : kMaxDeps; }
    void WriteSpecs(CBitStreamO& stream, int32_t version) const;
    // False when the list runs past the frame's payload.
    bool ReadSpecs(CBoundedReader& reader, int32_t version);

    uint32_t m_count = 0;
    SDepSpec m_specs[kMaxDeps];

protected:
    template <class V>
    void DepFields(V& v) { v.Deps(m_count, m_specs); }
};

}  // namespace Tumo::Protocol::FileTransfer
