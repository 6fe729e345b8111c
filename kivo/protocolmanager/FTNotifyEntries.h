/*
 * The concrete steps store the arguments of one listener call when they are built and pass them on
 * when the queue executes them. CFTNotifyBase supplies the listener and the partition, and
 * CFTNotifyCommandBase adds the command number for events that belong to a command. The listener
 * is held as a raw pointer from construction to Execute, so it must outlive every step still
 * queued.
 */
#pragma once
// Queue steps that deliver one file-manager event to a listener inside Execute, so that
// the listener hears of it only after the steps queued before it.

#include <cstdint>

#include <wx/string.h>

#include "kivo/filemanager/Callback.h"
#include "kivo/protocolmanager/FTQueueEntries.h"

namespace Kivo::ProtocolManager {

class CFTNotifyBase : public CFTBaseQueueEntry {
public:
    // True from the start, because no answer from the instrument follows a notification and the
    // queue has nothing to wait for.
    bool IsDone() override { return true; }

protected:
    CFTNotifyBase(Kivo::FileManager::ICallback* listener, int32_t partition)
        : m_listener(listener), m_partition(partition)
    {
    }
    Kivo::FileManager::ICallback* m_listener;  // not owned
    int32_t m_partition;
};

class CFTNotifyCommandBase : public CFTNotifyBase {
protected:
    // Protected like the base constructor, so this class serves only as a base for steps that
    // report on a command.
    CFTNotifyCommandBase(Kivo::FileManager::ICallback* listener, int32_t partition, int32_t command)
        : CFTNotifyBase(listener, partition), m_command(command)
    {
    }
    int32_t m_command;
};

class CFTNotifyState : public CFTNotifyBase {
public:
    CFTNotifyState(Kivo::FileManager::ICallback* listener, int32_t partition, int32_t state, int32_t detail,
                   const wxString& text)
        : CFTNotifyBase(listener, partition), m_state(state), m_detail(detail), m_value(text)
    {
    }
    int32_t Execute() override;

private:
    int32_t m_state;
    int32_t m_detail;
    wxString m_value;
};

class CFTNotifyStarted : public CFTNotifyCommandBase {
public:
    CFTNotifyStarted(Kivo::FileManager::ICallback* listener, int32_t partition, int32_t command,
                     const wxString& text)
        : CFTNotifyCommandBase(listener, partition, command), m_value(text)
    {
    }
    int32_t Execute() override;

private:
    wxString m_value;
};

// A cancel answer of the listener is dropped.
class CFTNotifyProgress : public CFTNotifyCommandBase {
public:
    CFTNotifyProgress(Kivo::FileManager::ICallback* listener, int32_t partition, int32_t command,
                      const Kivo::FileManager::SQueueProgress& progress)
        : CFTNotifyCommandBase(listener, partition, command), m_progress(progress)
    {
    }
    int32_t Execute() override;

private:
    // The figures as they stood when the step was queued; progress made since then does not show
    // in it.
    Kivo::FileManager::SQueueProgress m_progress;
};

class CFTNotifyCompleted : public CFTNotifyCommandBase {
public:
    // Partition and command are read from the result itself, so they cannot disagree with the
    // record: a result for partition 2 and command 7 gives a step for partition 2 and command 7.
    CFTNotifyCompleted(Kivo::FileManager::ICallback* listener, const Kivo::FileManager::SCommandResult& result)
        : CFTNotifyCommandBase(listener, result.m_location.m_partition, result.m_command), m_record(result)
    {
    }
    int32_t Execute() override;

private:
    Kivo::FileManager::SCommandResult m_record;
};

class CFTNotifyPartitionState : public CFTNotifyBase {
public:
    CFTNotifyPartitionState(Kivo::FileManager::ICallback* listener, int32_t partition, int32_t state,
                            const Kivo::Protocol::FileTransfer::CFileMap& files,
                            const Kivo::FileManager::SPartitionInfo& info, const wxString& text);
    ~CFTNotifyPartitionState() override;
    int32_t Execute() override;

private:
    int32_t m_state;
    Kivo::Protocol::FileTransfer::CFileMap m_files;  // owns its copies
    Kivo::FileManager::SPartitionInfo m_info;
    wxString m_value;
};

}  // namespace Kivo::ProtocolManager
