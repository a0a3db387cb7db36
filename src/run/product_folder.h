// The one judgement of the product's folder, shared by the install and the removal: what an
// install may do with the folder it is given, and what a removal may take from the folder a
// record names. Its promise: a removal empties only a folder that held nothing but the
// product's when the product came into it, and nothing but the product's is ever left inside a
// folder the install has made the product's.
#pragma once
#include <windows.h>

#include "base/dyn_string.h"
#include "fs/held_folder.h"

// What is known of a folder, read through the handles that hold it.
struct FolderFacts {
    bool there;             // it is there, held
    bool sharedPlace;       // a drive's or share's root, or a known folder: never the product's alone
    bool onlyProductFiles;  // it holds nothing but files with the product's names, each of one name
    bool namedByRecord;     // a record that no one else may change names this very folder, and
                            // a file of the product's lies in it
    bool othersMayChange;   // someone but the trusted accounts owns it or may change it
    bool ownerTrusted;      // its owner is trusted: no one else may always change who may do what
    bool othersMayReplace;  // someone else may rename or replace it through a level of its path
};

// What an install does with the folder.
enum FolderUse {
    kRefuseFolder,    // nothing is made, written or changed
    kUseFolder,       // used as it is, with its permissions
    kTakeOverFolder,  // elevated: given the protection of a folder the install makes, then used
};

// What a removal takes from the folder, once it has judged the record that names it.
enum FolderJudgement {
    kNoUsableFolder,      // the record names no folder that may be touched: only the record goes
    kCannotJudge,         // the record can't be read, a level is a link, can't be examined, or
                          // the root is not there: nothing goes, the record stays, and the
                          // removal says it is incomplete
    kProductFilesOnly,    // the five product files by name; never the folder
    kProductFilesThenFolder,  // those, then the folder when that leaves it empty
    kWholeFolder,         // the product files, every other plain file, the folder itself
};

struct FolderVerdict {
    FolderUse install;          // for an install into it, elevated or not
    FolderJudgement removal;    // for a removal of the record that names it
};

// The judgement itself: a function of the facts alone.
FolderVerdict JudgeProductFolder(const FolderFacts& facts, bool elevated);

// The facts of the held folder, whose text is `folder`; namedByRecord as the caller found it.
FolderFacts LookAtFolder(const DynString& folder, const HeldFolder& held, bool namedByRecord);

// True when a record file at recordPath that no one else may change names the held folder
// itself, however it spells it.
bool RecordNamesFolder(const DynString& recordPath, const HeldFolder& held);
