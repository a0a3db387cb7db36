#include "install/run_install.h"

#include "base/folder_shape.h"
#include "base/product.h"
#include "fs/code_page.h"
#include "fs/file_services.h"
#include "fs/held_folder.h"
#include "fs/path_protection.h"
#include "fs/place_file.h"
#include "fs/protection.h"
#include "fs/system_call.h"
#include "install/install_status_dialog.h"
#include "install/install_tail.h"
#include "run/globals.h"
#include "run/product_folder.h"
#include "run/record.h"
#include "ui/dialog_layer.h"
#include "ui/message.h"

double FolderFailureCount = 0;

static const double kFolderFailureLimit = 10;

static const char kFolderTooDeep[] = "Error: Folder Depth Request too Great.  Ending.";

// Step labels: the failure handler knows a failure by the label current when it happened.
enum StepLabel {
    kShowMakingDir = 1000,
    kMakeFolder = 1025,
    kWriteRecord = 1100,
    kCopyFile = 1200,
    kEndDialog = 3000,
};

// How the run ends, told once it has let go of everything it holds.
enum Ending {
    kGoingOn,         // not ended: the run goes on
    kSucceeded,       // "Program Installation Successful!"; the dialog ends now
    kRecordFailed,    // "Error 1000 " and the error number; the dialog ends at its next message
    kFolderFailed,    // "Error: Folder Depth Request too Great.  Ending."; likewise
    kFolderLimit,     // the tenth failure to make the folder: two boxes; likewise
    kGeneralFailure,  // "some problem...", then "Unknown Error!" a second, then a last box; the
                      // dialog ends now
};

static void ShowProgress(HWND dialog, const char* text) { SetControlText(dialog, kProgressBox, text); }

// What the run holds: the record file while it is open, the install folder's levels from the
// judgement to the last copy, and the staging folder's from before the folder is made to the
// last delete of a staged copy; and the changes of access it made, until it has succeeded.
struct RunHolds {
    int recordNumber;
    bool recordOpen;
    RecordBefore recordBefore;  // what the record file held before this run wrote it
    bool recordWritten;         // and not yet let go: a refusal now puts it back
    HeldFolder folder;
    HeldFolder staging;
    FolderUse use;              // what the judgement before anything was made said of the folder
    AccessChanges access;       // put back when the run refuses; kept once the record stands
    int takenOverAt;            // where in access the folder's own takeover is, when it was taken over
    bool recordStands;          // the record names the folder, held and checked, for good
    bool allPlaced;             // every product file is in place: nothing found in the folder is left
    HANDLE turn;                // an elevated install's turn, while it is this run's
};

// Elevated installs take turns: two at once would each change the path's protection and put
// back what the other had changed, after the other had checked it. One that finds another
// running is refused as one whose record another program holds, which it is about to be.
const char kElevatedInstallTurn[] = "Global\\QBinstaller100-elevated-install";

static HANDLE TakeElevatedTurn() {
    HANDLE turn = CreateMutexA(nullptr, FALSE, kElevatedInstallTurn);
    if (turn && WaitForSingleObject(turn, 0) != WAIT_TIMEOUT) return turn;
    if (turn) CloseHandle(turn);
    return nullptr;
}

// Lets go of everything the run holds, once, before any box is shown: the user can deal with the
// files while the box waits, and the session may end.
static void LetGoOfEverything(RunHolds& holds) {
    // Once the record stands, a removal finishes what this run leaves: the path it protected stays
    // protected, or the removal could not trust the folder the record names. But a folder taken
    // over is the product's only once every file found in it has been replaced: before, it gets
    // back its own permissions, and a removal takes only the product's files from it.
    if (holds.recordStands) {
        if (!holds.allPlaced) PutAccessBack(holds.access, holds.takenOverAt);
        KeepAccessChanges(holds.access);
        KeepRecordAccess(holds.recordBefore);
    } else {
        PutAccessBack(holds.access);
        if (holds.recordOpen) PutRecordAccessBack(holds.recordNumber, holds.recordBefore);
    }
    // A record written for a run that then refused goes back as it was, and is closed.
    if (holds.recordOpen && holds.recordWritten) {
        PutRecordBack(holds.recordNumber, holds.recordBefore);
    } else if (holds.recordOpen) {
        ErrorState ignored = {};
        CloseFile(ignored, holds.recordNumber);
    }
    ReleaseFolder(holds.folder);
    ReleaseFolder(holds.staging);
    if (holds.turn) {
        ReleaseMutex(holds.turn);
        CloseHandle(holds.turn);
    }
    ReleaseSessionEnd();
}

// Tells the user how the run ended; true when the dialog ends now.
static bool Tell(HWND dialog, Ending ending, int recordError) {
    const char* const kSomeProblem =
        "some problem was encountered... The files may be damaged or incomplete.  Call 800-71ZARVO now.";
    switch (ending) {
    case kRecordFailed: {
        char number[8];
        wsprintfA(number, " %d", recordError);
        DynString text = DynString("Error 1000 ") + number + ": please call 80-71ZARVO for tech support";
        ShowMessage(text.c_str(), 0, "");
        FinishFlag = -1;
        return false;
    }
    case kFolderFailed:
        ShowMessage(kFolderTooDeep, 0, "");
        FinishFlag = +1;
        return false;
    case kFolderLimit:
        FinishFlag = +1;
        ShowMessage(kSomeProblem, 0, "");
        ShowMessage("Folder creation error!", 0, "");
        return false;
    case kGeneralFailure:
        ShowMessage(kSomeProblem, 0, "");
        ShowProgress(dialog, "Unknown Error!");
        PumpOneMessage(25);
        SleepMilliseconds(1000);
        ShowMessage("error: call 800-71ZARVO for FREE tech support on this issue", 0, "");
        FinishFlag = -1;
        return true;
    default:
        ShowMessage("Program Installation Successful!", 0, "");
        FinishFlag = -1;
        return true;
    }
}

// The failure handler: how a failed guarded step ends the run, by the step's label and the error
// number. A failure to make the folder is tolerated nine times in a process: the run goes on
// with the record.
static Ending HandleFailure(ErrorState& error) {
    error.pending = false;
    const int label = error.failedStep;
    if (label == kWriteRecord) return kRecordFailed;
    if (label == kCopyFile && error.number == 76) return kFolderFailed;
    if (label == kMakeFolder && FolderFailureCount < kFolderFailureLimit) {
        FolderFailureCount += 1;
        // The tenth ends the run with no record: the record goes back as it was.
        return FolderFailureCount < kFolderFailureLimit ? kGoingOn : kFolderLimit;
    }
    return kGeneralFailure;
}

// The staging folder on the current drive, held from here to the last delete of a staged copy, as
// the install folder is: a staging folder that can't be held (a link, or below one) is one that
// is not there, and the first copy ends the run as it would then. The install folder is never
// the staging folder itself, however spelled: the staged files would be copied onto themselves,
// and a removal would then take the user's download with the product.
static bool IsStagingFolder(RunHolds& holds) {
    HoldFolderAtFullPath(DynString(kStagingFolder), holds.staging);
    return holds.folder.exists && holds.staging.exists && SameIdentity(holds.folder.identity, holds.staging.identity);
}

// Before anything is made: the folder held since its text was judged, and what it holds, judged
// as a removal will judge it. One that is not there is made by the run.
static FolderUse JudgeFolderFoundThere(const DynString& folder, const HeldFolder& held, bool namedByRecord) {
    if (!held.exists) return kUseFolder;
    return JudgeProductFolder(LookAtFolder(folder, held, namedByRecord), RunsElevated()).install;
}

// Once the record names it, the folder is held, whatever happened meanwhile. A folder that was
// not there when judged is judged now: the one this run made, or one that took its place (the
// run's own was deleted, or another appeared first). Someone else's doing is never taken over:
// the user asked for a new folder. A folder to take over loses every file found in it first, all
// or none (the copies would replace them), so that a folder the install protects never holds
// anyone else's file, even when the run is cut short; then it is taken over, and must be empty,
// now that nobody else may add to it. The run puts it back should it not succeed. Elevated, the
// run goes on only when no one else may then take the folder's place, or replace what goes into
// it, through any level. False when it can't be used.
static bool UseHeldFolder(const DynString& folder, RunHolds& holds) {
    HeldFolder& held = holds.folder;
    if (!held.exists) {
        if (!HoldMadeFolder(held) ||
            JudgeProductFolder(LookAtFolder(folder, held, false), RunsElevated()).install != kUseFolder)
            return false;
    } else if (holds.use == kTakeOverFolder) {
        ErrorState ignored = {};
        holds.takenOverAt = holds.access.count;
        if (!DeleteAllNamed(ignored, held, kProductFileNames, kProductFileCount) ||
            !TakeOverHeldFolder(held, holds.access) || !HoldsOnlyFilesNamed(held, nullptr, 0))
            return false;
    }
    return !RunsElevated() || OnlyTrustedMayReplacePath(held);
}

// Whether anything at all has the path's name.
static bool SomethingAt(const DynString& path) {
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
    SystemCall([&] { attributes = GetFileAttributesA(path.c_str()); });
    return attributes != INVALID_FILE_ATTRIBUTES;
}

// The guarded steps, from making the folder to the last copy, in the folder held since the
// judgement: its levels, and the folder itself once it is there.
static Ending MakeFolderWriteRecordAndCopy(HWND dialog, ErrorState& error, RunHolds& holds) {
    HeldFolder& held = holds.folder;
    const DynString installFolder = held.path;
    // A failed open of the record is not reported here: the record's write fails after it.
    error.pending = false;
    Ending ending = kGoingOn;

    error.stepLabel = kShowMakingDir;
    ShowProgress(dialog, "making dir");

    // The record names the folder before the folder is made: a run cut short in between leaves a
    // record of a folder that is not there, which the next removal finishes at once, never a
    // folder that no record names. A run that then refuses the folder puts the record back.
    error.stepLabel = kWriteRecord;
    WriteRecord(error, holds.recordNumber, installFolder, holds.recordBefore);
    if (error.pending) ending = HandleFailure(error);
    else holds.recordWritten = true;

    bool made = false;
    if (ending == kGoingOn) {
        error.stepLabel = kMakeFolder;
        PSECURITY_DESCRIPTOR protection = ProtectionForCreation(kProtectedFolder);
        MakeFolder(error, installFolder, protection);
        LocalFree(protection);
        made = !error.pending;
        if (error.pending) ending = HandleFailure(error);
    }

    // The folder is held from now on. One this run made must be held, and so must anything that
    // took its name since the judgement: what can't be held (a link, a file) means someone put
    // it there, and no record may name it. Where nothing is (its parent is missing), the first
    // copy ends the run.
    if (ending == kGoingOn && (made || held.exists || SomethingAt(installFolder)) && !UseHeldFolder(installFolder, holds))
        ending = kFolderFailed;

    // Step 1050: a tolerated failure to make the folder goes on here. The record stands, and
    // stays open to this run alone until the last copy has landed: a removal started meanwhile
    // can't read it, and so can't delete it while copies still land in the folder it names.
    if (ending == kGoingOn) {
        holds.recordWritten = false;
        holds.recordStands = true;
        ShowProgress(dialog, "written dir");
    }

    for (int i = 0; i < kProductFileCount && ending == kGoingOn; ++i) {
        ShowProgress(dialog, FileNames[i].c_str());
        PumpOneMessage(25);
        error.stepLabel = kCopyFile;
        // From the held staging folder itself into the held install folder itself, on its own
        // drive, where the folder was made and which the record names; a new file under the
        // product's name, never written through it.
        // However long the file, the windows keep answering between its chunks.
        PlaceFileInHeldFolder(error, held, holds.staging, FileNames[i].c_str(), AnswerWaitingMessages);
        if (error.pending) ending = HandleFailure(error);
        else FilePaths[i] = kStagingFolder + FileNames[i];
    }
    holds.allPlaced = ending == kGoingOn;
    if (ending == kGoingOn) {
        error.stepLabel = kWriteRecord;
        CloseFile(error, holds.recordNumber);
        holds.recordOpen = false;
        if (error.pending) ending = HandleFailure(error);
    }

    // Unguarded: a staged copy that cannot be deleted is no failure of the install. Only a
    // plain file (no hidden or system one) lying directly in the held staging folder goes: never
    // a file a link there leads to, nor one in a folder put in the staging folder's place.
    for (int i = 0; i < kDeletedStagedCopies && ending == kGoingOn; ++i) {
        ErrorState ignored = {};
        DeleteInHeldFolder(ignored, holds.staging, kProductFileNames[i], false,
                           FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    }
    return ending == kGoingOn ? kSucceeded : ending;
}

// The record path and the install folder as the user typed them: the wide tail, split by the
// install's rule, each part taken only when its ANSI form is exact.
enum TailFault { kTailExact, kFolderNotExact, kRecordNotExact };

static TailFault ReadTail(DynString& recordPath, DynString& installFolder) {
    const wchar_t* tail = CommandLineTail();
    TailParts parts = FindTailParts(tail, static_cast<size_t>(lstrlenW(tail)), [](size_t i) { return i + 1; });
    bool folderExact = ExactAnsiText(tail + parts.folderFrom, parts.folderTo - parts.folderFrom, installFolder);
    bool recordExact = ExactAnsiText(tail + parts.recordFrom, parts.recordTo - parts.recordFrom, recordPath);
    if (installFolder.empty()) installFolder = kDefaultInstallFolder;
    if (recordPath.empty()) recordPath = kDefaultRecordPath;
    return !folderExact ? kFolderNotExact : !recordExact ? kRecordNotExact : kTailExact;
}

static void Install(HWND dialog) {
    ErrorState error = {};
    DynString recordPath, installFolder;
    const TailFault fault = ReadTail(recordPath, installFolder);
    Ending ending = kRecordFailed;
    int recordError = 52;
    RunHolds holds = {0, false, {}, false, {}, {}, kUseFolder, {}, AccessChanges::kMost, false, false, nullptr};
    const bool elevated = RunsElevated();
    if (elevated) holds.turn = TakeElevatedTurn();
    // A folder the removal would refuse (relative, holding a control byte, ending in a
    // character cut in two, too long for its product paths to reach the system whole, deeper
    // than a removal can hold, with a level Windows trims, or reached through a link), or one
    // the user did not name (a character outside the code page), is never installed into: its
    // record would name a folder nobody installed, or one that no removal can clean up. Its
    // levels that are there are held from here to the last copy. A folder found there is used
    // only when it is the product's own (it holds nothing but the product's files, or the record
    // of an earlier install names it), or a root or known folder, from which a removal takes
    // only the product's files: a removal may then empty it. Elevated, every level above the
    // folder that lets others rename or replace it loses that right now, or the folder is
    // refused: whoever may move a level could put their own program where the product goes.
    // Refused before anything is made or opened. A record path the user did not name is never
    // opened: it would be another file.
    if (elevated && !holds.turn) {
        ending = kRecordFailed;
    } else if (fault == kFolderNotExact || !IsInstallableFolder(installFolder.data(), installFolder.size(), AnsiLeadBytes()) ||
        HoldFolder(installFolder, holds.folder) == kCannotHold || IsStagingFolder(holds) ||
        (holds.use = JudgeFolderFoundThere(installFolder, holds.folder,
                                           fault == kTailExact && RecordNamesFolder(recordPath, holds.folder))) ==
            kRefuseFolder ||
        (elevated && !ProtectPathAbove(holds.folder, holds.access))) {
        ending = kFolderFailed;
    } else if (fault == kRecordNotExact) {
        ending = kRecordFailed;
    } else {
        ShowProgress(dialog, ("P:" + installFolder).c_str());
        ShowProgress(dialog, ("R:" + recordPath).c_str());

        // A record that is a link or one name of several files, or, elevated, one that others may
        // change, is never written: nothing made.
        if (OpenRecord(error, recordPath, &holds.recordNumber, &holds.recordBefore.access) != kRecordRefused) {
            holds.recordOpen = true;
            for (int i = 0; i < kProductFileCount; ++i) FileNames[i] = kProductFileNames[i];
            ending = MakeFolderWriteRecordAndCopy(dialog, error, holds);
            recordError = error.number;
        }
    }
    LetGoOfEverything(holds);
    if (Tell(dialog, ending, recordError)) {
        error.stepLabel = kEndDialog;
        CloseDialog(dialog, 0);
    } else {
        // After a reported failure the dialog ends at its next message. The messages of the
        // closing box came while FinishFlag was still 0, so make sure one more comes rather
        // than leave the dialog waiting for the user to move the mouse over it.
        PostMessageA(dialog, WM_NULL, 0, 0);
    }
}

void RunInstall(HWND dialog) {
    // The pump and the message boxes deliver presses of every open dialog: neither a second
    // install nor a removal may start inside this one, nor this one inside a removal.
    if (WorkDialog) return;
    // Out of memory for the tables, nothing is done: the dialog stays for another press.
    if (!StringTablesReady()) return;
    WorkDialog = dialog;
    HoldSessionEnd(dialog, kProgressBox);  // until the run lets go of its files
    Install(dialog);
    WorkDialog = 0;
}
