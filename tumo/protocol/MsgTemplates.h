#pragma once
// Building blocks of the protocols' message classes and dispatchers.

#include "tumo/BoundedReader.h"
#include "tumo/port/Port.h"

namespace Tumo::Protocol {

// A message class with a fixed message id.
template <int32_t Id>
class TMsg : public Port::CMsgBase {
public:
    static constexpr int32_t kId = Id;
    explicit TMsg(Port::CProtocolBase& protocol) : CMsgBase(protocol) {}
    int32_t GetMsgId() const override { return Id; }
};

// A message without body.
template <int32_t Id>
class TEmptyMsg : public TMsg<Id> {
public:
    using TMsg<Id>::TMsg;

protected:
    void WriteBody(CBitStreamO&, bool) const override {}
    void ReadBody(CBoundedReader&) override {}
};

// Builds the message with its defaults, reads the frame into it and calls the handler;
// a frame whose fields do not fit its payload reaches no handler.
template <class TMessage, class TBase, class THandlerBase>
void DeliverMessage(TBase& protocol, CBitStreamI& stream, void (THandlerBase::*handler)(const TMessage&))
{
    TMessage msg(protocol);
    if (msg.Read(stream) != 0)
        (protocol.*handler)(msg);
}

}  // namespace Tumo::Protocol
