/*
 * Judges a removal once: reads the record, held or as a copy, parses the folder it names, refuses
 * folder text the scope rules exclude, holds the folder's levels, then judges what is there.
 * ReleaseRemoval lets go of the folder and then the record.
 */
#include "uninstall/removal_scope.h"

#include "base/product.h"
#include "base/record_text.h"
#include "fs/code_page.h"
#include "fs/protection.h"

FolderJudgement JudgeFolder(const DynString& folder, bool recordTrusted, HeldFolder& held) {
    // Folder text scoped to RemoveNothing is neither held nor looked at.
    if (ScopeOfFolderText(folder.c_str(), folder.size(), AnsiLeadBytes()) == RemoveNothing) return kNoUsableFolder;
    switch (HoldFolder(folder, held)) {
    case kHeld: break;
    case kNotThere: return kProductFilesOnly;  // nothing there to delete, nor to trust
    default: return kCannotJudge;
    }
    return JudgeProductFolder(LookAtFolder(folder, held, recordTrusted), RunsElevated()).removal;
}

void JudgeRemoval(ErrorState& error, Removal& removal, bool holdRecord) {
    const DynString path(kDefaultRecordPath);
    removal.record = holdRecord ? ReadAndHoldRecord(error, path) : ReadRecordCopy(error, path);
    if (removal.record.state == kRecordUnreadable) {
        removal.judgement = kCannotJudge;
    } else if (removal.record.state == kRecordAbsent ||
               !ParseRecord(removal.record.bytes.data(), removal.record.bytes.size(), removal.folder)) {
        // An absent record, or one whose bytes don't parse, names no folder to judge.
        removal.judgement = kNoUsableFolder;
    } else {
        removal.judgement = JudgeFolder(removal.folder, removal.record.trusted, removal.held);
    }
}

void ReleaseRemoval(Removal& removal) {
    ReleaseFolder(removal.held);
    ReleaseRecord(removal.record);
}

bool ProductFileLeft(const Removal& removal, int except) {
    // With except at -1 no index matches it, so every product file is checked.
    for (int i = 0; i < kProductFileCount; ++i)
        if (i != except && IsLeftInHeldFolder(removal.held, kProductFileNames[i])) return true;
    return false;
}
