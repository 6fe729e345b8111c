// The "fault" verb of "vask-tool fm run": arms one of the simulated instrument's fault
// switches, by name, for the file-transfer replies that follow.
#include <cstdio>
#include <string>

#include "tools/vask-tool/CmdFmRun.h"

namespace {

using namespace VaskTool::FmRun;
using SimInstrument::EFault;
using SimInstrument::EFtFault;

// Finds a fault name in one of two tables and arms the matching switch: frame faults on the
// simulated instrument itself, file faults on its file-transfer object. Options are parsed before
// the name is looked up, so a bad option is reported even for an unknown name. Errors leave as
// CLineError, and nothing has been armed by then. The frame table is searched first, so a name
// must not appear in both. The rows hold plain pointers to string literals, which last for the
// whole run.
struct SFrameFaultName {
    const char* name;
    EFault kind;
};

// Switches on the frames the instrument sends (a disconnect counts the frames it receives).
constexpr SFrameFaultName kFrameFaults[] = {
    {"drop", EFault::kDrop},
    {"delay", EFault::kDelay},
    {"duplicate", EFault::kDuplicate},
    {"corrupt-crc", EFault::kCorruptCrc},
    {"wrong-length", EFault::kWrongLength},
    {"truncate", EFault::kTruncate},
    {"bad-version", EFault::kBadVersion},
    {"unknown-id", EFault::kUnknownId},
    {"wrong-status", EFault::kWrongStatus},
    {"stall", EFault::kStall},
    {"disconnect", EFault::kDisconnect},
};

// Separate from the frame row because the enum differs; a kind placed in the wrong table doesn't
// compile.
struct SFileFaultName {
    const char* name;
    EFtFault kind;
};

// Switches on the file-transfer answers themselves.
constexpr SFileFaultName kFileFaults[] = {
    {"early-write-ack", EFtFault::kEarlyWriteAck},
    {"write-ack-failure", EFtFault::kWriteAckFailure},
    {"read-empty", EFtFault::kReadEmpty},
    {"read-longer", EFtFault::kReadLonger},
    {"read-other-offset", EFtFault::kReadOtherOffset},
    {"read-other-location", EFtFault::kReadOtherLocation},
    {"list-over-32", EFtFault::kListOver32},
    {"bank-list-other-partition", EFtFault::kBankListOtherPartition},
    {"dep-count-ten", EFtFault::kDepCountTen},
    {"long-name", EFtFault::kLongName},
    {"name-past-end", EFtFault::kNamePastEnd},
    {"iterate-repeat", EFtFault::kIterateRepeat},
    {"granule-zero", EFtFault::kGranuleZero},
    {"granule-huge", EFtFault::kGranuleHuge},
    {"full", EFtFault::kFull},
    {"info-fails", EFtFault::kInfoFails},
    {"reply-status", EFtFault::kReplyStatus},
    {"erase-report", EFtFault::kEraseReport},
};

// The defaults apply to options that aren't given. Both tables use count and msgId, but ms reaches
// only frame faults and value only file faults; the one that doesn't apply is accepted and
// ignored.
struct SFaultOptions {
    int32_t count = 1;
    int32_t msgId = -1;
    int32_t value = 0;
    int32_t ms = 0;
};

// Starts at 1 because args[0] is the fault name. Options may come in any order, and a repeated one
// keeps its last value.
SFaultOptions ParseFaultOptions(const VaskTool::Args& args)
{
    SFaultOptions o;
    for (size_t i = 1; i < args.size(); ++i) {
        // Tested before the option's name, so an unknown option in last place is reported as
        // needing a value.
        if (i + 1 >= args.size())
            throw CLineError("fault: '" + args[i] + "' needs a value");
        // The reference stays on the option's name while the next line moves i on to its value.
        const std::string& option = args[i];
        const int32_t v = ParseNumber(args[++i], option.c_str());
        if (option == "--count")
            o.count = v;
        else if (option == "--msg")
            o.msgId = v;
        else if (option == "--value")
            o.value = v;
        else if (option == "--ms")
            o.ms = v;
        else
            throw CLineError("fault: unknown option '" + option + "'");
    }
    return o;
}

void Fault(CContext& run, const VaskTool::Args& args)
{
    if (args.empty())
        throw CLineError("give fault NAME [--count N] [--msg ID] [--value V] [--ms MS], or fault clear");
    SimInstrument::CSimInstrument& sim = run.Instrument();
    // Only a bare "clear" counts. With options after it the word is looked up as a fault name, and
    // isn't found.
    if (args[0] == "clear" && args.size() == 1) {
        // The instrument and its file-transfer object hold separate switches, so both must be
        // cleared.
        sim.ClearFaults();
        sim.GetFileTransfer()->ClearFaults();
        return;
    }
    const SFaultOptions o = ParseFaultOptions(args);
    for (const auto& f : kFrameFaults) {
        if (args[0] == f.name) {
            SimInstrument::SFault fault;
            fault.kind = f.kind;
            // Ties the frame fault to the file-transfer protocol, whichever message id was given.
            fault.protocolId = Tumo::Protocol::FileTransfer::kProtocolId;
            fault.msgId = o.msgId;
            fault.count = o.count;
            fault.ms = o.ms;
            sim.Arm(fault);
            return;
        }
    }
    for (const auto& f : kFileFaults) {
        if (args[0] == f.name) {
            SimInstrument::SFtFault fault;
            fault.kind = f.kind;
            fault.count = o.count;
            // The bits are kept, so "--value -1" arms 0xFFFFFFFF.
            fault.value = uint32_t(o.value);
            fault.msgId = o.msgId;
            sim.GetFileTransfer()->Arm(fault);
            return;
        }
    }
    // The list is built from the tables, so a new row shows up in the message by itself. The
    // second loop can put a comma before each name because the frame table isn't empty.
    std::string names;
    for (const auto& f : kFrameFaults)
        names += std::string(names.empty() ? "" : ", ") + f.name;
    for (const auto& f : kFileFaults)
        names += std::string(", ") + f.name;
    throw CLineError("unknown fault '" + args[0] + "' (" + names + ")");
}

const CVerb fault("fault",
                  "NAME [--count N] [--msg ID] [--value V] [--ms MS] | clear  (arm a fault switch of the simulated "
                  "instrument for its next N file-transfer replies; 'fault x' lists the names)",
                  Fault);

}  // namespace
