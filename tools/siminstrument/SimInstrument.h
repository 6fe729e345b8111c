#pragma once
// The simulated instrument: the instrument side of the protocols, in this process.
// It checks every frame it receives as the USB framing does, answers through its
// responders, logs every frame in both directions, and applies the armed fault
// switches to what it sends. Delays and stalls run on the clock seam. GUI thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "kivo/app/Clock.h"
#include "tools/siminstrument/Faults.h"
#include "tools/siminstrument/FileTransferResponder.h"
#include "tools/siminstrument/HostLink.h"
#include "tools/siminstrument/Identity.h"
#include "tools/siminstrument/Responders.h"
#include "tumo/port/PortUSBBase.h"

namespace SimInstrument {

struct SLogEntry {
    bool toHost = false;
    Bytes frame;
    int32_t code = 0;  // for a received frame: the framing's result
};

class CSimInstrument : private IInstrumentActions {
public:
    explicit CSimInstrument(SIdentity identity = {});
    ~CSimInstrument() override;
    CSimInstrument(const CSimInstrument&) = delete;
    CSimInstrument& operator=(const CSimInstrument&) = delete;

    const SIdentity& GetIdentity() const { return m_identity; }

    // The host's end (loopback port or simulated USB device) attaches and detaches itself.
    void Attach(IHostLink* host) { m_host = host; }
    // Plugged in: the host's port opens (posted). Unplugged: it closes (posted).
    void Plug();
    void Unplug();

    // One transfer from the host.
    void ReceiveFromHost(const Bytes& frame);

    void Arm(const SFault& fault) { m_faults.push_back(fault); }
    void ClearFaults() { m_faults.clear(); }

    const std::vector<SLogEntry>& GetLog() const { return m_log; }
    void ClearLog() { m_log.clear(); }
    // Frames are logged while on (the default); long transfers switch it off.
    void SetLogging(bool on) { m_logging = on; }

    const SUIRecord& GetUIRecord() const;
    bool IsUpstreamEnabled() const { return m_midix && m_midix->IsUpstreamEnabled(); }
    bool IsStrokeEnabled() const { return m_instrCtrl && m_instrCtrl->IsStrokeEnabled(); }
    // Test hooks; false when the protocol is off or not offered.
    bool SendNoteOn(uint32_t note, uint32_t value);
    bool SendNoteOff(uint32_t note, uint32_t value);
    bool SendStroke(int32_t kind, int32_t third, uint32_t word, int32_t fourth);
    CInstrCtrlResponder* GetInstrCtrl() { return m_instrCtrl.get(); }
    // The file side: null unless a file-transfer version 3..10 is offered.
    CFileTransferResponder* GetFileTransfer() { return m_fileTransfer.get(); }

private:
    class CInstrumentPort;
    struct SDelayed;

    void Replug() override;
    // A frame one of the responders sends: faults first, then the host.
    void SendToHost(const Bytes& frame);
    void Deliver(const Bytes& frame);
    void CountDisconnects(const Bytes& frame);
    bool IsStalled() const;

    SIdentity m_identity;
    IHostLink* m_host = nullptr;  // not owned
    std::unique_ptr<CInstrumentPort> m_port;
    std::unique_ptr<CCtrlResponder> m_ctrl;
    std::unique_ptr<CUIResponder> m_ui;
    std::unique_ptr<CMIDIXResponder> m_midix;
    std::unique_ptr<CInstrCtrlResponder> m_instrCtrl;
    std::unique_ptr<CFileTransferResponder> m_fileTransfer;
    std::vector<SFault> m_faults;
    std::vector<SLogEntry> m_log;
    std::vector<std::unique_ptr<SDelayed>> m_delayed;
    bool m_logging = true;
    std::optional<int64_t> m_stallUntil;  // monotonic ms; INT64_MAX stalls for ever
};

}  // namespace SimInstrument
