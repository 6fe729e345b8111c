#pragma once
// Messages, protocols and ports. A message writes itself into a frame and reads
// itself back; a protocol owns an id (0..15) and a version and receives the frames
// addressed to it; a port keeps a table of 16 protocols, frames every message it
// sends and checks and routes every frame it receives. GUI thread only.

#include <cstdint>
#include <string>

#include "tumo/BitStream.h"

namespace Tumo {
class CBoundedReader;
}

namespace Tumo::Port {

// The parsed header of the frame being delivered.
struct SMsgHeader {
    int32_t protocolId = 0;
    int32_t version = 0;
    int32_t msgId = 0;
    bool sysEx = false;
    int32_t payloadLength = 0;  // body bytes between header and trailer
};

// A port failure: the port's code and the system error number (0 for the port's own).
struct SPortError {
    int32_t code = 0;
    int32_t systemError = 0;
};

// Port result codes of the framing.
enum EPortCode : int32_t {
    kPortOk = 0,
    kPortFailure = 1,
    kPortCrcError = 2,
    kPortSizeError = 3,
    kPortUnknownProtocol = 4,
    kPortUnregisteredProtocol = 5,
    kPortSendFailed = 6,
    kPortUnknownMessage = 7,
};

constexpr int kProtocolSlots = 16;

class CPortBase;
class CProtocolBase;

// Base of every message. Write frames the message and answers the frame length;
// Read parses the body of the frame being delivered and answers the bytes consumed,
// or 0 when a field would run past the frame's payload (the message is then unusable).
class CMsgBase {
public:
    explicit CMsgBase(CProtocolBase& protocol) : m_protocol(&protocol) {}
    CMsgBase(const CMsgBase&) = default;
    CMsgBase& operator=(const CMsgBase&) = default;
    virtual ~CMsgBase() = default;

    virtual uint32_t Write(CBitStreamO& stream) const;
    virtual uint32_t Read(CBitStreamI& stream);

    CProtocolBase& GetProtocol() const { return *m_protocol; }
    virtual int32_t GetMsgId() const = 0;

protected:
    // Body fields only; sysEx tells whether the port packs fields into 7 bits.
    virtual void WriteBody(CBitStreamO& stream, bool sysEx) const = 0;
    virtual void ReadBody(CBoundedReader& reader) = 0;

    CProtocolBase* m_protocol;  // not owned
};

class CProtocolBase {
public:
    CProtocolBase(CPortBase* port, int32_t version) : m_version(version), m_port(port) {}
    CProtocolBase(const CProtocolBase&) = delete;
    CProtocolBase& operator=(const CProtocolBase&) = delete;
    virtual ~CProtocolBase() = default;

    // An asynchronous send finished; sendId is what the port's Send answered.
    virtual void OnSent(int32_t sendId) {}
    // One frame for this protocol; the stream stands after the header.
    virtual void Receive(CBitStreamI& stream, const SMsgHeader& header) = 0;
    virtual void OnPortOpen() {}
    virtual void OnPortClose() {}
    virtual void OnPortError(const SPortError& error) {}
    virtual int32_t GetProtocolId() const = 0;

    int32_t GetVersion() const { return m_version; }
    // Gates the optional fields of later messages; the connection sets what the device offers.
    void SetVersion(int32_t version) { m_version = version; }
    CPortBase* GetPort() const { return m_port; }
    // Hand a finished frame to the port.
    int32_t Send(CBitStreamO& stream);
    int32_t SendSync(CBitStreamO& stream);
    std::string GetPortErrorText(const SPortError& error) const;

private:
    int32_t m_version;
    CPortBase* m_port;  // not owned
};

// Stands in every free entry of every port's table; drops whatever it receives.
class CProtocolDummy final : public CProtocolBase {
public:
    CProtocolDummy() : CProtocolBase(nullptr, 0) {}
    void Receive(CBitStreamI&, const SMsgHeader&) override {}
    int32_t GetProtocolId() const override { return 0; }
    static CProtocolDummy& Get();
};

class CPortBase {
public:
    CPortBase();
    CPortBase(const CPortBase&) = delete;
    CPortBase& operator=(const CPortBase&) = delete;
    virtual ~CPortBase() = default;

    // Puts the protocol at its id, replacing what was there; answers the id, or -1
    // (nothing stored) for an id outside 0..15.
    virtual int32_t RegisterProtocol(CProtocolBase& protocol);
    virtual void UnregisterProtocol(CProtocolBase& protocol);
    // Checks and routes one received frame; answers a port code (0 when routed).
    virtual int32_t Receive(CBitStreamI& stream) = 0;
    virtual int32_t SendSync(CProtocolBase& protocol, CBitStreamO& stream) = 0;
    // Answers an identifier that comes back with OnSent, or -1 when the write failed to start.
    virtual int32_t Send(CProtocolBase& protocol, CBitStreamO& stream) = 0;
    virtual void Reserved6() {}
    virtual int32_t Reserved7() { return -1; }
    virtual void Reserved8() {}
    virtual uint32_t GetHeaderSize() const = 0;
    virtual uint32_t GetTrailerSize() const = 0;
    virtual bool IsSysEx() const = 0;
    virtual uint32_t GetBufferSize() const { return 0; }
    virtual std::string GetPortErrorText(const SPortError& error) const = 0;
    virtual void GetHeader(CProtocolBase& protocol, CBitStreamI& stream, int32_t msgId, SMsgHeader* out) const;
    virtual void WriteHeader(CProtocolBase& protocol, CBitStreamO& stream, int32_t msgId, bool* sysEx) const = 0;
    virtual uint32_t ReadTrailer(CProtocolBase& protocol, CBitStreamI& stream) const = 0;
    virtual void WriteTrailer(CProtocolBase& protocol, CBitStreamO& stream) const = 0;

    // Texts of codes 1..7; other codes come from the concrete port.
    std::string GetErrorText(const SPortError& error) const;
    void BroadcastOpen();
    void BroadcastClose();
    void BroadcastError(const SPortError& error);
    bool IsRegistered(const CProtocolBase& protocol) const;
    bool HasProtocol(int32_t id) const;
    int32_t GetProtocolVersion(int32_t id) const;
    // The table entry at id (the dummy when free, or for an id outside 0..15).
    CProtocolBase& GetProtocol(int32_t id) const;

protected:
    // Stores the parsed header and hands the stream to the protocol at its id.
    void Deliver(CBitStreamI& stream, const SMsgHeader& header);

    CProtocolBase* m_protocols[kProtocolSlots];
    SMsgHeader m_header;
};

}  // namespace Tumo::Port
