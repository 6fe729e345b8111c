/*
 * Decides whether chosen files may go to a partition and words the refusals. Two sources are
 * combined: the catalogue's model of a partition, which knows the accepted extensions, types and
 * versions, and the instrument's own descriptor, whose flags can exclude a partition.
 * CheckDownloadFiles opens the files one by one and stops at the first hard refusal, while
 * CheckFileExtensions goes by the extension alone. The extension and type refusals also search for
 * a partition that takes the file, so that the text can say where it belongs. The rest picks files
 * for a download, warns about their names and checks moves between banks.
 */
#include "kivo/filemanager/util/DownloadChecks.h"

#include <memory>

#include <wx/defs.h>

#include "kivo/app/UserPrompt.h"
#include "kivo/filemanager/Codes.h"
#include "kivo/filemanager/LocalFile.h"
#include "kivo/filemanager/LocalFileCollection.h"
#include "kivo/filemanager/Partition.h"
#include "kivo/filemanager/util/ModelAccess.h"
#include "kivo/filemanager/util/SourceExtensions.h"
#include "kivo/filestream/Convert.h"
#include "kivo/filestream/FileStreamBase.h"
#include "kivo/filestream/OpenFileInputStream.h"
#include "kivo/product/Check.h"

namespace Kivo::FileManager::Util {

using Kivo::FileStream::CTag;
using Kivo::Product::SPartition;

namespace {

// Reply flags of the instrument's partition descriptor read here.
constexpr int kFlagExcluded = 0;
constexpr int kFlagDependencies = 10;

bool IsExcluded(const CCommandRef& command, int32_t partition)
{
    return command.GetPartition(partition).GetDescriptor().GetReplyFlag(kFlagExcluded);
}

// Candidates in ascending order: partitions whose descriptor does not exclude them.
template <class TAccepts>
bool FindCandidate(const CCommandRef& command, TAccepts accepts, wxString& name)
{
    // The lowest index wins when several partitions would take the file. When none does, name
    // keeps the caller's value.
    for (int32_t i = 0; i < command.GetPartitionCount(); ++i) {
        if (IsExcluded(command, i) || !accepts(i))
            continue;
        name = command.GetPartition(i).GetName();
        return true;
    }
    return false;
}

wxString JoinSpecs(const SPartition& model, bool types)
{
    wxString list;
    for (uint32_t i = 0; i < model.m_fileSpecs.GetCount(); ++i) {
        const Kivo::Product::CFileSpec& spec = model.m_fileSpecs.At(i);
        list += (list.empty() ? "" : ", ") + (types ? spec.GetType().ToString() : spec.GetExtension());
    }
    return list;
}

// The two refusal texts share their form; what names the wrong value differs.
wxString FormatRefusal(const CCommandRef& command, int32_t partition, const wxString& what, const wxString& value,
                       const wxString& list, bool found, const wxString& belongsIn, const wxString& fileName)
{
    wxString text = what + " for \"" + fileName + "\" (" + value + ")";
    // When no partition takes the file, list and belongsIn stay out of the text and the refusal
    // speaks of the whole instrument.
    if (found) {
        wxString name;
        GetPartitionName(command, name, partition);
        text += " is not supported in this partition. " + name + " partition supports files of type " + list +
                ".\n\nThe file you are trying to download belongs in the " + belongsIn + " partition.\n\n";
    } else {
        text += " is not supported by this instrument.\n\n";
    }
    return text + "Please use a file of correct type, and try again.";
}

// The bank a file's own header names, as `file info` shows it; -1 when it names none or
// cannot be read.
int32_t HeaderBank(const wxString& path)
{
    Kivo::FileStream::CMetaData meta;
    Kivo::Stream::IInput* raw = nullptr;
    const int32_t r = Kivo::FileStream::OpenFileInputStream(path, &raw, meta, Kivo::FileStream::IConvert::GetDefault(),
                                                            true);
    // The stream is taken over before the result is looked at, so it is deleted on success and on
    // failure. The null start value of raw covers an opening that delivers none.
    std::unique_ptr<Kivo::Stream::IInput> stream(raw);
    return r == 0 ? meta.GetBank() : -1;
}

// The bank a file may only be downloaded to, or -1. A model's category banks bind the
// samples of a category; a sample without one is bound by its header, and a header whose
// bank field is 0xFFFF binds no bank at all.
int32_t BoundBank(const Kivo::FileStream::CMetaData& meta, const wxString& path)
{
    int32_t bank = meta.GetBank();
    // For a vsmp file with category -1 the header is read again from the path, and the bank found
    // there replaces the one in the metadata.
    if (meta.GetType() == CTag("vsmp") && meta.GetCategory() == -1)
        bank = HeaderBank(path);
    // Both 0xFFFF and -1 stand for no binding. Folding them into -1 leaves the caller one value to
    // test; a bank of 2 passes through unchanged.
    return bank == 0xFFFF ? -1 : bank;
}

wxString BankLabel(const CPartition& partition, int32_t bank)
{
    // The index can come from a file, so it is checked here before it reaches the array; one
    // outside the table gives an empty label.
    if (bank < 0 || bank >= int32_t(kMaxBanks))
        return wxString();
    return partition.GetBanks().m_banks[size_t(bank)].GetLabel();
}

// One file's part of CheckDownloadFiles: 0 to go on, else the code that ends the check.
// A veto of the partition only sets result and text.
int32_t CheckOneFile(const CCommandRef& command, const SFileLocation& target, const SPartition& model,
                     const CLocalFileRef& file, int32_t& result, wxString& text)
{
    int32_t error = 0;
    Kivo::FileStream::CVaskFileInputStreamBase* stream = file->GetStream(&error, true);
    if (!stream || error != 0) {
        text = file->GetOpenErrorMessage();
        return MapStreamError(error);
    }
    const int32_t kind = stream->GetStreamKind();
    // Copied out of the stream, because the handle is released before the checks that need the
    // metadata. A stream without metadata leaves the default values, which then go through the
    // same checks.
    Kivo::FileStream::CMetaData meta;
    if (stream->GetMetaData())
        meta = *stream->GetMetaData();
    // CheckFileIntact opens the file again for itself, so this handle is given up first.
    file->ReleaseFileHandle();
    if (!CheckStreamType(command, kind, text))
        return ICommand::kLocalFileError;
    // Comes before the type and version checks, so a damaged file is reported as damaged even when
    // the partition would also refuse its type.
    if (const int32_t damaged = CheckFileIntact(file, text))
        return damaged;
    // A partition that takes every file has no spec to refuse with.
    if (!model.m_anyFile) {
        if (model.CheckFileType(meta.GetType()) != 0) {
            FormatTypeError(command, target.m_partition, meta.GetType(), file->GetFullName(), text);
            return ICommand::kWrongType;
        }
        // The type has already passed here. An answer of 3 is worded as a wrong version and 4 as a
        // wrong extension; an unknown answer ends the check rather than letting the file through.
        switch (model.CheckFileTypeVersion(meta.GetType(), static_cast<uint32_t>(meta.GetVersion()))) {
        case 0: break;
        case 3:
            FormatVersionError(command, target.m_partition, file->GetExt(), meta.GetVersion(), meta.GetName(), text);
            return ICommand::kUnsupportedVersion;
        case 4:
            FormatExtensionError(command, target.m_partition, file->GetExt(), meta.GetName(), text);
            return ICommand::kWrongType;
        default: text = "Internal error"; return ICommand::kLocalFileError;
        }
    }
    wxString veto;
    // The check goes on after a veto, so the bank test below or a later file can still end it with
    // another code and text. Of several vetoes, the text of the last one remains.
    if (model.ValidateFile(meta, file->GetFullPath(), veto) != 0) {
        result = ICommand::kUnsupportedVersion;
        text = veto;
    }
    // A binding is sought only when the model works by banks and the target names one, which also
    // spares the second read of the header elsewhere. A file bound to bank 2 is refused for target
    // bank 3, while target bank -1 skips the test.
    const int32_t headerBank =
        model.m_bankMode && target.m_bank >= 0 ? BoundBank(meta, file->GetFullPath()) : int32_t(-1);
    if (headerBank != -1 && headerBank != target.m_bank) {
        text = wxString::Format("The file \"%s\" can only be downloaded to bank \"%s\".\n\n"
                                "Please try again with the correct target bank.",
                                file->GetName(), BankLabel(command.GetPartition(target.m_partition), headerBank));
        return ICommand::kNotAllowed;
    }
    return 0;
}

}  // namespace

int32_t CheckFileIntact(const CLocalFileRef& file, wxString& text)
{
    int32_t error = 0;
    const bool opened = file->GetStream(&error, true) != nullptr && error == 0;
    // The second call reports into the same error variable. opened then tells the two failures
    // apart: an error after a good opening is worded with GetErrorText, a failed opening with
    // GetOpenErrorMessage.
    if (opened)
        file->GetStream(&error, false);
    // Released on success and failure alike, so the caller is left with no open handle from this
    // check.
    file->ReleaseFileHandle();
    if (error == 0)
        return ICommand::kSuccess;
    text = opened ? "Unable to download " + file->GetFullName() + ": " + file->GetErrorText()
                  : file->GetOpenErrorMessage();
    return MapStreamError(error);
}

int32_t CheckDownloadFiles(const CCommandRef& command, const SFileLocation& target, const CLocalFileCollection& files,
                           wxString& text)
{
    if (!command.IsValidPartition(target.m_partition))
        return ICommand::kArgumentError;
    // Files for an excluded partition are accepted without being opened. The test needs a valid
    // index, so it follows the check above.
    if (IsExcluded(command, target.m_partition))
        return ICommand::kSuccess;
    const SPartition& model = ModelPartition(target.m_partition);
    // Carries a veto to the end of the loop, while a hard refusal returns at once and leaves the
    // later files unopened. An empty collection gives kSuccess.
    int32_t result = ICommand::kSuccess;
    for (uint32_t i = 0; i < files.Size(); ++i) {
        const int32_t end = CheckOneFile(command, target, model, files.At(i), result, text);
        if (end != 0)
            return end;
    }
    return result;
}

bool CheckFileExtensions(const CCommandRef& command, int32_t partition, const CLocalFileCollection& files,
                         wxString& text)
{
    // With no files there is nothing to refuse, so an empty collection passes even for an invalid
    // partition.
    if (files.Size() == 0)
        return true;
    // This refusal leaves text as the caller passed it; only a refused extension sets it.
    if (!command.IsValidPartition(partition))
        return false;
    const SPartition& model = ModelPartition(partition);
    for (uint32_t i = 0; i < files.Size(); ++i) {
        const CLocalFileRef file = files.At(i);
        const wxString extension = file->GetExt();
        if (!model.m_anyFile && model.CheckFileExtension(extension) != 0) {
            FormatExtensionError(command, partition, extension, file->GetName(), text);
            return false;
        }
    }
    return true;
}

bool CheckMoveAllowed(const CCommandRef& command, const TLocations& sources, const TLocations& destinations,
                      wxString& text)
{
    if (sources.empty())
        return true;
    // The partition of the first source decides for the whole list: outside bank mode every move
    // passes.
    const int32_t partition = sources.front().m_partition;
    if (!ModelPartition(partition).m_bankMode)
        return true;
    // Sources and destinations are paired by position, and entries beyond the shorter list are not
    // compared. Only the bank counts: from bank 1, location 4, a move to location 9 of bank 1
    // passes, and one to bank 2 is refused.
    for (size_t i = 0; i < sources.size() && i < destinations.size(); ++i) {
        if (destinations[i].m_bank == sources[i].m_bank)
            continue;
        wxString name, label;
        // The move is refused in either case; the lookup only fills the text. File name and label
        // stay empty for an invalid partition, and the name also when no file is found at the
        // source.
        if (command.IsValidPartition(sources[i].m_partition)) {
            const CPartition& model = command.GetPartition(sources[i].m_partition);
            CPartition::CFile* file = nullptr;
            if (model.GetFileAtLocation(sources[i], file) == 0 && file)
                name = file->GetName();
            label = BankLabel(model, sources[i].m_bank);
        }
        text = wxString::Format("The file \"%s\" is not allowed to be moved from bank \"%s\".", name, label);
        return false;
    }
    return true;
}

bool CheckCopyAllowed(const CCommandRef&, const TLocations&, const TLocations&, wxString&) { return true; }

void NormalizeTargetLocation(const CCommandRef&, SFileLocation& out, const SFileLocation& location)
{
    out = location;
    if (out.m_bank == -2)
        out.m_bank = -1;
    // In bank mode a target without a location loses its bank as well: bank 3 with location -1
    // becomes -1 and -1, while bank 3 with location 5 is kept. CheckOneFile makes no bank test for
    // a target bank of -1.
    if (ModelPartition(location.m_partition).m_bankMode && out.m_location == -1) {
        out.m_bank = -1;
        out.m_location = -1;
    }
}

bool FindBundlePartition(const CCommandRef& command, const wxString& extension, int32_t* partition)
{
    // The extension is searched in the catalogue's partitions, which carry no instrument index
    // here; the index is then found through the partition's name.
    for (const auto& [name, model] : Kivo::Product::GetCurrentProduct()->GetPartitions()) {
        // A partition without a bundle type has an empty extension, which no file names.
        if (!model->HasBundle() || model->GetBundleExtension() != extension)
            continue;
        // A caller that only asks whether the extension belongs to a bundle may pass null.
        if (partition)
            *partition = FindPartitionIndex(command, model->GetName());
        return true;
    }
    return false;
}

wxString JoinFileTypeNames(const CCommandRef&, const CLocalFileCollection& files)
{
    if (files.Size() == 0)
        return wxString();
    const Kivo::Product::CProductBase& product = *Kivo::Product::GetCurrentProduct();
    const wxString first = files.At(0)->GetExt();
    wxString list = product.GetFileTypeDescription(first);
    for (uint32_t i = 1; i < files.Size(); ++i) {
        const wxString extension = files.At(i)->GetExt();
        // Files with the first extension add nothing new. Others are still compared by
        // description, because different extensions may share one.
        if (extension == first)
            continue;
        const wxString name = product.GetFileTypeDescription(extension);
        if (!list.Contains(name))
            list += ", " + name;
    }
    return list;
}

bool HaveSameExtension(const CCommandRef&, const CLocalFileCollection& files)
{
    // Comparing each file with the first is enough to show that all agree. With no file or one
    // file the loop does not run and the answer is true.
    for (uint32_t i = 1; i < files.Size(); ++i)
        if (files.At(i)->GetExt() != files.At(0)->GetExt())
            return false;
    return true;
}

bool WarnNonStandardNames(const CCommandRef&, const CLocalFileCollection& files)
{
    wxArrayString paths;
    for (uint32_t i = 0; i < files.Size(); ++i) {
        const CLocalFileRef file = files.At(i);
        const wxString name = file->GetName();
        for (wxUniChar c : name) {
            // Characters outside ASCII count as non-standard: z (122) passes and U+00E9 (233) does
            // not. Leaving the loop at the first one lists each file once, however many such
            // characters its name has.
            if (c.GetValue() >= 128) {
                paths.Add(file->GetFullPath());
                break;
            }
        }
    }
    // The user is asked only when at least one name was caught above.
    if (paths.empty())
        return true;
    const bool several = paths.size() > 1;
    wxString text = several ? "The files you are trying to download have file names containing non-standard "
                              "characters.\nThis will cause problems when using some features of the Vask Sound "
                              "Manager, such as Bundles.\n\nIt is strongly advised that you download new versions "
                              "of these files from "
                            : "The file you are trying to download has a file name containing non-standard "
                              "characters.\nThis will cause problems when using some features of the Vask Sound "
                              "Manager, such as Bundles.\n\nIt is strongly advised that you download a new version "
                              "of this file from ";
    text += Kivo::Product::kMakerWebAddress;
    text += several ? " and try the download again.\nIf you choose to proceed with the download now, it is strongly "
                      "advised that you use the Substitute function and replace the files later."
                    : " and try the download again.\nIf you choose to proceed with the download now, it is strongly "
                      "advised that you use the Substitute function and replace the file later.";
    text += wxString("\n\nAffected file") + (several ? "s" : "") + ":\n\n";
    for (const wxString& path : paths)
        text += path + "\n";
    const int answer = Kivo::GetUserPrompt().MessageBox(text, "File Name Warning", wxOK | wxCANCEL | wxICON_WARNING);
    // Only Cancel stops the download; any other answer from the prompt goes on.
    return answer != wxCANCEL;
}

int ChooseDownloadFiles(ICommandEx* command, const SFileLocation& location, CLocalFileCollection& files,
                        bool bundleMode, bool multiple)
{
    const SPartition& model = ModelPartition(location.m_partition);
    Kivo::Widget::SFileType type = bundleMode ? model.GetBundleFileFilter() : model.GetFileFilter();
    wxArrayString sources;
    // The further extensions are looked up by the filter's first extension and have to be added
    // before GetWildcard is called below, or the file dialog would not offer them.
    GetSourceExtensions().GetSourceExtensions(type.GetFirstExtension(), Kivo::Product::GetCurrentModelId(), sources);
    for (const wxString& extension : sources)
        type.AddExtension(extension);
    Kivo::SFileRequest request;
    // The bundle's own name: the filter's description adds " files".
    request.m_message = bundleMode ? model.GetBundleName() + " Download" : wxString("Sound Download");
    // The command is needed only for the starting folder, so a null one leaves that empty and the
    // choice still works.
    request.m_folder = command ? command->GetUploadFolder() : wxString();
    request.m_wildcard = type.GetWildcard();
    request.m_style = Kivo::kFdOpen | Kivo::kFdFileMustExist | (multiple ? long(Kivo::kFdMultiple) : 0L);
    Kivo::SFileAnswer answer;
    // Cancel leaves files as it was. Otherwise the chosen paths are added to what the collection
    // already holds.
    if (!Kivo::GetUserPrompt().ChooseFile(request, answer))
        return kChooseCancel;
    // The answer can carry a single path, a list or both. The single path counts only when the
    // list is empty, so a file given in both is not added twice.
    if (answer.m_paths.empty() && !answer.m_path.empty())
        files.Add(answer.m_path);
    for (const wxString& path : answer.m_paths)
        files.Add(path);
    return kChooseOk;
}

void FormatExtensionError(const CCommandRef& command, int32_t partition, const wxString& extension,
                          const wxString& fileName, wxString& text)
{
    // Without a valid partition there is no model to word the refusal from. The text is emptied so
    // that an older message is not shown for this file.
    if (!command.IsValidPartition(partition)) {
        text.clear();
        return;
    }
    const SPartition& model = ModelPartition(partition);
    wxString list = JoinSpecs(model, false);
    // The bundle extension is kept apart from the file specs. It is listed only when the
    // instrument reports the dependency flag for this partition and the model has a bundle.
    if (command.GetPartition(partition).GetDescriptor().GetReplyFlag(kFlagDependencies) && model.HasBundle())
        list += (list.empty() ? "" : ", ") + model.GetBundleExtension();
    wxString belongsIn;
    const bool found = FindPartitionForExtension(command, extension, belongsIn);
    text = FormatRefusal(command, partition, "File extension", extension, list, found, belongsIn, fileName);
}

void FormatTypeError(const CCommandRef& command, int32_t partition, const CTag& type, const wxString& fileName,
                     wxString& text)
{
    if (!command.IsValidPartition(partition)) {
        text.clear();
        return;
    }
    wxString belongsIn;
    // The search goes by the type in the file's metadata, and the list names types too, so the
    // text does not mix types with extensions.
    const bool found = FindPartitionForType(command, type, belongsIn);
    text = FormatRefusal(command, partition, "File type", type.ToString(), JoinSpecs(ModelPartition(partition), true),
                         found, belongsIn, fileName);
}

void FormatVersionError(const CCommandRef& command, int32_t partition, const wxString& extension, int32_t version,
                        const wxString& fileName, wxString& text)
{
    if (!command.IsValidPartition(partition)) {
        text.clear();
        return;
    }
    const SPartition& model = ModelPartition(partition);
    // Only these extensions have a library to point the user to. For others the name stays empty,
    // which selects the general advice below.
    const wxString library = extension == "vpno" ? "Piano"
                             : (extension == "vsmp" || extension == "vsmp3" || extension == "vsmp4") ? "Sample"
                                                                                                     : "";
    // Versions count in hundredths, so 350 reads as "version 3.50", and FromCDouble writes the
    // point whatever the locale. The value -1 means that the file has no version.
    const wxString versionText =
        version == -1 ? wxString("undefined version") : "version " + wxString::FromCDouble(version / 100.0, 2);
    // Only specs with the file's own extension can word the refusal; when there is none, text
    // keeps the caller's value.
    for (uint32_t i = 0; i < model.m_fileSpecs.GetCount(); ++i) {
        const Kivo::Product::CFileSpec& spec = model.m_fileSpecs.At(i);
        if (spec.GetExtension() != extension)
            continue;
        wxString advice = "Please find a file of correct version, and try again.";
        if (!library.empty()) {
            advice = wxString::Format("Please use a version %s file from the Vask %s Library", spec.GetDisplayName(),
                                      library);
            // A highest version of -1 is open: nothing lies above it.
            const bool above = version != -1 && spec.GetMaxVersion() != -1 &&
                               uint32_t(version) > uint32_t(spec.GetMaxVersion());
            // A file newer than the spec needs a newer OS, while an older one needs another file.
            // With a highest version of 450, version 520 asks for a 5.x compatible OS, as 520 /
            // 100 is 5 in whole numbers, and version 430 only asks to try again.
            if (above)
                advice += wxString::Format(" or check the Vask Keyboards website for a version %d.x compatible OS "
                                           "update for your unit.",
                                           version / 100);
            else
                advice += ", and try again.";
        }
        text = wxString::Format("The file \"%s\" has %s. The OS currently installed in your %s only supports %ss of "
                                "version %s.\n\n%s",
                                fileName, versionText, Kivo::Product::GetCurrentProduct()->GetName(),
                                model.GetItemNoun(), spec.GetDisplayName(), advice);
    }
}

bool IsExtensionAccepted(const CCommandRef& command, int32_t partition, const wxString& extension)
{
    if (!command.IsValidPartition(partition))
        return false;
    const SPartition& model = ModelPartition(partition);
    // The model answers 0 for an accepted extension. A partition that takes every file is not
    // asked, since it has no specs to decide by.
    return model.m_anyFile || model.CheckFileExtension(extension) == 0;
}

// Follows the same steps as IsExtensionAccepted but asks by type. Neither looks at the exclusion
// flag; FindCandidate tests that before it calls them.
bool IsTypeAccepted(const CCommandRef& command, int32_t partition, const CTag& type)
{
    if (!command.IsValidPartition(partition))
        return false;
    const SPartition& model = ModelPartition(partition);
    return model.m_anyFile || model.CheckFileType(type) == 0;
}

bool FindPartitionForExtension(const CCommandRef& command, const wxString& extension, wxString& name)
{
    // The lambda runs only during this call, so it can hold the arguments by reference.
    return FindCandidate(command, [&](int32_t i) { return IsExtensionAccepted(command, i, extension); }, name);
}

bool FindPartitionForType(const CCommandRef& command, const CTag& type, wxString& name)
{
    return FindCandidate(command, [&](int32_t i) { return IsTypeAccepted(command, i, type); }, name);
}

int32_t FindPartitionIndex(const CCommandRef& command, const wxString& name)
{
    // Names are compared exactly, case included, and the lowest index wins when two partitions
    // share a name.
    for (int32_t i = 0; i < command.GetPartitionCount(); ++i)
        if (command.GetPartition(i).GetName() == name)
            return i;
    return 0;
}

void GetPartitionName(const CCommandRef& command, wxString& name, int32_t partition)
{
    // The name is assigned in both cases, so an invalid index clears what the caller had in it.
    name = command.IsValidPartition(partition) ? command.GetPartition(partition).GetName() : wxString();
}

bool CheckStreamType(const CCommandRef&, int32_t kind, wxString& text)
{
    // These two kinds go on to the further checks. The text is set only on refusal, so a message
    // from an earlier step survives a pass.
    if (kind == Kivo::FileStream::kStreamContainer || kind == Kivo::FileStream::kStreamPackage)
        return true;
    text = wxString::Format("Unknown file stream type: %d", kind);
    return false;
}

}  // namespace Kivo::FileManager::Util
