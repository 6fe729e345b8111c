/*
 * Takes each host frame through the instrument's port to the responders, and each frame they send
 * through the armed faults to the host link. ReceiveFromHost logs the frame, lets the port
 * dispatch it and only then counts disconnect faults, so direct replies are sent before the plug
 * is pulled. SendToHost works on copies of the reply, which the faults damage, drop, double or
 * hold back, and Deliver logs and posts what is left. The log therefore shows replies as they are
 * after the faults.
 */
#include "tools/siminstrument/SimInstrument.h"

#include <algorithm>
#include <limits>

#include "tools/siminstrument/ModelStorage.h"


namespace SimInstrument {

// The instrument's own end of the link: what its responders send goes to the host.
class CSimInstrument::CInstrumentPort : public Tumo::Port::CPortUSBBase {
public:
    explicit CInstrumentPort(CSimInstrument& owner) : m_owner(owner) {}
    int32_t Send(Tumo::Port::CProtocolBase&, Tumo::CBitStreamO& s) override
    {
        // The stream position counts bits, so dividing by 8 gives the whole bytes written. The
        // result is 0 even when a fault or a stall drops the frame: the responder is not told.
        m_owner.SendToHost(Bytes(s.GetData(), s.GetData() + s.GetPosition() / 8));
        return 0;
    }
    int32_t SendSync(Tumo::Port::CProtocolBase& p, Tumo::CBitStreamO& s) override { return Send(p, s); }
    std::string GetPortErrorText(const Tumo::Port::SPortError& e) const override
    {
        return "Instrument port error " + std::to_string(e.code);
    }

private:
    CSimInstrument& m_owner;
};

// A reply held back by a delay fault.
struct CSimInstrument::SDelayed {
    std::unique_ptr<Kivo::ITimer> timer;
};

CSimInstrument::CSimInstrument(SIdentity identity)
    : m_identity(std::move(identity)), m_port(std::make_unique<CInstrumentPort>(*this))
{
    // The base is private, so the conversion has to be made here, where it is accessible, and not
    // inside make_unique.
    m_ctrl = std::make_unique<CCtrlResponder>(*m_port, m_identity, static_cast<IInstrumentActions&>(*this));
    m_port->RegisterProtocol(*m_ctrl);
    // The first usable entry for a protocol wins and later ones are skipped. An instrument-control
    // or file-transfer entry with an unsupported version creates nothing, so a supported entry
    // further down the list can still be used.
    for (const auto& p : m_identity.protocols) {
        if (p.id == Tumo::Protocol::UI::kProtocolId && !m_ui) {
            m_ui = std::make_unique<CUIResponder>(*m_port, m_identity);
            m_port->RegisterProtocol(*m_ui);
        } else if (p.id == Tumo::Protocol::MIDIX::kProtocolId && !m_midix) {
            m_midix = std::make_unique<CMIDIXResponder>(*m_port);
            m_port->RegisterProtocol(*m_midix);
        } else if (p.id == Tumo::Protocol::InstrCtrl::kProtocolId && !m_instrCtrl &&
                   Tumo::Protocol::InstrCtrl::IsVersionSupported(p.version)) {
            m_instrCtrl = std::make_unique<CInstrCtrlResponder>(*m_port, p.version);
            m_port->RegisterProtocol(*m_instrCtrl);
        } else if (p.id == Tumo::Protocol::FileTransfer::kProtocolId && !m_fileTransfer &&
                   Tumo::Protocol::FileTransfer::IsVersionSupported(uint32_t(p.version))) {
            m_fileTransfer = std::make_unique<CFileTransferResponder>(*m_port, p.version, m_identity.product,
                                                                      uint32_t(m_identity.bufferSize));
            m_port->RegisterProtocol(*m_fileTransfer);
            if (m_identity.modelStore) {
                m_fileTransfer->GetStorage() = BuildModelStorage(m_identity.modelId);
                m_fileTransfer->SetContentVersion(
                    ModelContentVersion(m_identity.modelId, m_fileTransfer->GetContentVersion()));
            }
        }
    }
}

// Defined here because the unique_ptr members need the complete CInstrumentPort and SDelayed,
// which are defined in this file.
CSimInstrument::~CSimInstrument() = default;

void CSimInstrument::Plug()
{
    if (m_host)
        m_host->PostOpen();
}

void CSimInstrument::Unplug()
{
    if (m_host)
        m_host->PostClose();
}

void CSimInstrument::Replug()
{
    Unplug();
    Plug();
}

const SUIRecord& CSimInstrument::GetUIRecord() const
{
    static const SUIRecord none;
    return m_ui ? m_ui->GetRecord() : none;
}

bool CSimInstrument::SendNoteOn(uint32_t note, uint32_t value)
{
    return m_midix && m_midix->SendNoteOn(note, value);
}

bool CSimInstrument::SendNoteOff(uint32_t note, uint32_t value)
{
    return m_midix && m_midix->SendNoteOff(note, value);
}

bool CSimInstrument::SendStroke(int32_t kind, int32_t third, uint32_t word, int32_t fourth)
{
    return m_instrCtrl && m_instrCtrl->SendStroke(kind, third, word, fourth);
}

void CSimInstrument::ReceiveFromHost(const Bytes& frame)
{
    // Logged before the answers it causes.
    const size_t entry = m_log.size();
    if (m_logging)
        m_log.push_back({false, frame, 0});
    Tumo::CBitStreamI s(frame.data(), static_cast<uint32_t>(8 * frame.size()));
    const int32_t code = m_port->Receive(s);
    // Replies to this frame may have been logged behind it by now and moved the entries in memory,
    // so the result goes in by index. The size check covers a log cleared in the meantime.
    if (m_logging && entry < m_log.size())
        m_log[entry].code = code;
    CountDisconnects(frame);
}

void CSimInstrument::CountDisconnects(const Bytes& frame)
{
    for (auto& f : m_faults) {
        if (f.kind != EFault::kDisconnect || !Matches(f, frame))
            continue;
        // A count of 2 lets the first matching frame pass (2 to 1) and unplugs after the second (1
        // to 0).
        if (--f.count == 0)
            Unplug();
    }
}

bool CSimInstrument::IsStalled() const
{
    return m_stallUntil && Kivo::GetClock().MonotonicMillis() < *m_stallUntil;
}

namespace {

void SetStatus(Bytes& frame)
{
    if (frame.size() < Tumo::Port::kUsbMinFrame + 1)
        return;
    const uint32_t proto = ReadHead(frame).protocolId;
    // Four-byte statuses in the user-interface, file-transfer and MIDI extension protocols,
    // one byte elsewhere.
    const bool wide = proto == 6 || proto == 12 || proto == 13;
    if (wide && frame.size() >= Tumo::Port::kUsbMinFrame + 4) {
        frame[16] = frame[17] = frame[18] = 0;
        frame[19] = 5;
    } else {
        frame[16] = 5;
    }
}

void SetWord(Bytes& frame, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        frame[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

}  // namespace

void CSimInstrument::SendToHost(const Bytes& frame)
{
    // A reply lost to a stall is not logged and uses up no fault count.
    if (IsStalled())
        return;
    std::vector<Bytes> copies{frame};
    int64_t delay = 0;
    // Faults apply in the order they were armed and are matched against the untouched frame, so an
    // earlier change to a copy does not hide it from a later fault. A match uses one count however
    // many copies there are. Duplicate then corrupt damages both copies; drop then duplicate sends
    // nothing.
    for (auto& f : m_faults) {
        if (f.kind == EFault::kDisconnect || !Matches(f, frame))
            continue;
        --f.count;
        for (Bytes& c : copies) {
            switch (f.kind) {
            case EFault::kCorruptCrc: c.back() ^= 0xFF; break;
            case EFault::kWrongLength: SetWord(c, 0, static_cast<uint32_t>(c.size() + 1)); break;
            case EFault::kTruncate:
                // Takes out a single byte, the third from the end, not the last three. A frame of
                // the minimum size loses nothing.
                if (c.size() > Tumo::Port::kUsbMinFrame)
                    c.erase(c.end() - 3);
                Reframe(c);
                break;
            case EFault::kBadVersion: SetWord(c, 8, 99), Reframe(c); break;
            case EFault::kUnknownId: SetWord(c, 12, 999), Reframe(c); break;
            case EFault::kWrongStatus: SetStatus(c), Reframe(c); break;
            default: break;
            }
        }
        if (f.kind == EFault::kDrop)
            copies.clear();
        else if (f.kind == EFault::kDelay)
            delay = f.ms;
        else if (f.kind == EFault::kDuplicate && !copies.empty())
            copies.push_back(copies.front());
        else if (f.kind == EFault::kStall) {
            copies.clear();
            // With the clock at 2000 and ms at 500 the stall ends at 2500: a reply sent at 2499 is
            // dropped, one at 2500 goes out.
            m_stallUntil = f.ms < 0 ? std::numeric_limits<int64_t>::max() : Kivo::GetClock().MonotonicMillis() + f.ms;
        }
    }
    for (Bytes& c : copies) {
        if (delay <= 0) {
            Deliver(c);
            continue;
        }
        auto held = std::make_unique<SDelayed>();
        // The timer holds its own copy of the frame and calls Deliver directly, so a held reply
        // still goes out if a stall has begun since.
        held->timer = Kivo::GetClock().CreateTimer([this, c] { Deliver(c); });
        held->timer->StartOnce(static_cast<int>(delay));
        m_delayed.push_back(std::move(held));
    }
}

void CSimInstrument::Deliver(const Bytes& frame)
{
    if (m_logging)
        m_log.push_back({true, frame, 0});
    if (m_host)
        m_host->PostFrame(frame);
}

}  // namespace SimInstrument
