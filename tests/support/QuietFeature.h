/*
 * Lets a fake derived from TQuietFeature<Base> override just the callbacks its test looks at,
 * while the rest fall through to the empty bodies here.
 */
#pragma once
// A feature base for fakes: every file-manager notification is ignored.

#include "kivo/protocolmanager/Feature.h"

namespace VaskTest {

// Base must declare these callbacks virtual with the same signatures, since override turns a
// mismatch into a compile error.
template <class Base>
class TQuietFeature : public Base {
public:
    using Base::Base;
    void OnStateText(int32_t, int32_t, const wxString&) override {}
    void OnStarted(int32_t, int32_t, const wxString&) override {}
    int32_t OnProgress(int32_t, int32_t, const Kivo::FileManager::SQueueProgress&) override { return 0; }
    void OnCompleted(const Kivo::FileManager::SCommandResult&) override {}
    void OnPartitionState(int32_t, int32_t, const Kivo::FileManager::SPartitionInfo&,
                          const Kivo::Protocol::FileTransfer::CFileMap&, const wxString&, int32_t) override
    {
    }
    void OnFileUpdated(int32_t, const Kivo::Protocol::FileTransfer::CFile&) override {}
};

}  // namespace VaskTest
