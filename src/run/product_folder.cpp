#include "run/product_folder.h"

#include "base/folder_shape.h"
#include "base/product.h"
#include "base/record_text.h"
#include "fs/code_page.h"
#include "fs/known_folders.h"
#include "fs/path_protection.h"
#include "fs/place_file.h"
#include "fs/protection.h"
#include "run/record.h"

FolderVerdict JudgeProductFolder(const FolderFacts& facts, bool elevated) {
    FolderVerdict verdict = {kUseFolder, kProductFilesOnly};
    // Not there: the install makes it, and a removal finds nothing in it to take.
    if (!facts.there) return verdict;
    // A root or a known folder holds what is not the product's: used as it is, never taken over,
    // and a removal takes the product's files from it, never the folder. Elevated, one that
    // others may change is refused: whoever may would swap the program that an administrator
    // installed there.
    if (facts.sharedPlace) {
        if (elevated && facts.othersMayChange) verdict.install = kRefuseFolder;
        return verdict;
    }
    // The product's own folder: found holding nothing but the product's files, or named by the
    // record of the product's earlier install into it, whose leftovers the product made.
    const bool productsOwn = facts.onlyProductFiles || facts.namedByRecord;
    if (elevated && facts.othersMayChange) {
        // Taken over, it becomes one that the removal takes whole: only when every file in it
        // is one the copies replace, and whoever owns it can't open it again to themselves.
        verdict.install = facts.onlyProductFiles && facts.ownerTrusted ? kTakeOverFolder : kRefuseFolder;
    } else if (elevated && facts.othersMayReplace) {
        // Once the install closes the path, anyone could have put someone else's folder here
        // before: the removal would take it whole.
        verdict.install = facts.onlyProductFiles ? kUseFolder : kRefuseFolder;
    } else {
        verdict.install = productsOwn ? kUseFolder : kRefuseFolder;
    }
    // Whole only when no one else may have put anything in it, nor put another in its place.
    verdict.removal = facts.namedByRecord && !facts.othersMayChange && !facts.othersMayReplace
                          ? kWholeFolder
                          : kProductFilesThenFolder;
    return verdict;
}

FolderFacts LookAtFolder(const DynString& folder, const HeldFolder& held, bool namedByRecord) {
    FolderFacts facts = {};
    facts.there = held.exists;
    if (!facts.there) return facts;
    const HANDLE own = held.levels[held.count - 1];
    facts.sharedPlace = ScopeOfFolderText(folder.data(), folder.size(), AnsiLeadBytes()) != RemoveWholeFolder ||
                        IsKnownFolder(folder, held);
    // A record names its folder by the folder's text alone, and so names whatever folder has that
    // text now: one made again since the product's was deleted, one a drive letter mapped
    // elsewhere since reaches. Only a folder that still holds something of the product's (one of
    // its files, or a copy of one that a run cut short left under its fresh name) is known to be
    // one the product came into.
    const NamedFiles productFiles = LookForFilesNamed(held, kProductFileNames, kProductFileCount, IsFreshCopyName);
    facts.onlyProductFiles = productFiles.only;
    facts.namedByRecord = namedByRecord && productFiles.any;
    DWORD buffer[32];
    const PSID user = ProcessUserSid(buffer);
    PSECURITY_DESCRIPTOR descriptor = DescriptorOf(own);
    facts.othersMayChange = OthersRights(descriptor, user, kChangeRights) != 0;
    facts.ownerTrusted = IsTrustedOwner(descriptor, user);
    LocalFree(descriptor);
    facts.othersMayReplace = !OnlyTrustedMayReplacePath(held);
    return facts;
}

bool RecordNamesFolder(const DynString& recordPath, const HeldFolder& held) {
    if (!held.exists) return false;
    ErrorState ignored = {};
    RecordCopy record = ReadRecordCopy(ignored, recordPath);
    DynString named;
    if (record.state != kRecordRead || !record.trusted ||
        !ParseRecord(record.bytes.data(), record.bytes.size(), named) ||
        ScopeOfFolderText(named.data(), named.size(), AnsiLeadBytes()) == RemoveNothing)
        return false;
    // Held as a removal holds it: the same folder, reached through no link.
    HeldFolder recorded;
    return HoldFolder(named, recorded) == kHeld && SameIdentity(recorded.identity, held.identity);
}
