#pragma once
// How the instrument actions ask the user which samples to delete: the program installs a
// factory that runs the sample-memory delete dialog; tests and tools answer in code.

#include <cstdint>

#include "kivo/filemanager/Command.h"

class IDeleteDialogFactory {
public:
    virtual ~IDeleteDialogFactory() = default;
    // Runs the dialog over partition of commands; answers wxID_OK with the chosen locations
    // appended to selection, or wxID_CANCEL. requiredBlocks is 0 in browse mode.
    virtual int ShowDeleteDialog(Kivo::FileManager::ICommandEx& commands, int32_t partition, int32_t requiredBlocks,
                                 bool browse, Kivo::FileManager::TLocations& selection) = 0;
};
