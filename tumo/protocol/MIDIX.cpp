/*
 * Turns a received frame into a typed handler call: the version is checked, the id picks the
 * message class, and DeliverMessage reads the body and calls the matching OnMessage.
 */
#include "tumo/protocol/MIDIX.h"

namespace Tumo::Protocol::MIDIX {

void CMIDIXBase::Receive(CBitStreamI& s, const Port::SMsgHeader& header)
{
    if (header.version != kVersion)
        return;
    using B = CMIDIXBase;
    switch (header.msgId) {
    // The explicit message type selects the right overload from &B::OnMessage. Two classes with
    // the same kId would not compile, as the case labels would clash.
    case CReqUpstreamEnable::kId: DeliverMessage<CReqUpstreamEnable>(*this, s, &B::OnMessage); break;
    case CAckUpstreamEnable::kId: DeliverMessage<CAckUpstreamEnable>(*this, s, &B::OnMessage); break;
    case CNoteOn::kId: DeliverMessage<CNoteOn>(*this, s, &B::OnMessage); break;
    case CReqNoteOn::kId: DeliverMessage<CReqNoteOn>(*this, s, &B::OnMessage); break;
    case CAckNoteOn::kId: DeliverMessage<CAckNoteOn>(*this, s, &B::OnMessage); break;
    case CNoteOff::kId: DeliverMessage<CNoteOff>(*this, s, &B::OnMessage); break;
    case CReqNoteOff::kId: DeliverMessage<CReqNoteOff>(*this, s, &B::OnMessage); break;
    case CAckNoteOff::kId: DeliverMessage<CAckNoteOff>(*this, s, &B::OnMessage); break;
    default: break;
    }
}

}  // namespace Tumo::Protocol::MIDIX
