// The install procedure, run on a real installation status dialog in this process, on
// real files in the sandbox; its message boxes are answered and recorded.
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <initguid.h>
#include <knownfolders.h>

#include "fs/file_identity.h"
#include "fs/file_services.h"
#include "fs/known_folders.h"
#include "fs/protection.h"
#include "fs/system_call.h"
#include "install/install_fixture.h"
#include "install/install_status_dialog.h"
#include "install/run_install.h"
#include "run/globals.h"
#include "support/inprocess.h"
#include "support/sandbox.h"
#include "support/stored_access.h"
#include "ui/message.h"
#include "uninstall/removal_fixture.h"
#include "uninstall/run_uninstall.h"

using namespace install_run;

TEST_F(Install, TheDefaultRun) {
    Outcome run = PressOk();
    EXPECT_EQ(run.progress, kDefaultProgress);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, kSuccess);
    EXPECT_EQ(run.boxes[0].caption, "Quorbel");
    EXPECT_TRUE(run.endedByRun);
    EXPECT_EQ(FinishFlag, -1);
    EXPECT_EQ(FolderFailureCount, 0);
    // One pump per file, which waits 25 ms when no message waits.
    EXPECT_LE(gPauses.size(), 5u);
    for (DWORD pause : gPauses) EXPECT_EQ(pause, 25u);

    ExpectInstalled(kInstalled);
    EXPECT_EQ(FolderEntries(kStaging), Names(4, 5)) << "only the staged installer stays";
    EXPECT_EQ(ReadFileBytes(kRecord), "c:\\zarvo\\quorbel\r");
    EXPECT_TRUE(RecordUnlocked());
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(FileNames[i].c_str(), kProductFiles[i]);
        EXPECT_EQ(std::string(FilePaths[i].c_str()), std::string("\\zarvo\\temp\\") + kProductFiles[i]);
    }
    for (int i = 5; i < kTableSize; ++i) EXPECT_TRUE(FileNames[i].empty() && FilePaths[i].empty());
}

TEST_F(Install, ARunThatFindsNoStringTablesMakesThemFirst) {
    ReleaseStringTables();
    Outcome run = PressOk();
    EXPECT_EQ(run.progress, kDefaultProgress);
    EXPECT_EQ(BoxTexts(run.boxes), std::vector<std::string>{kSuccess});
    ExpectInstalled(kInstalled);
    ASSERT_TRUE(FileNames && FilePaths);
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(FileNames[i].c_str(), kProductFiles[i]);
}

TEST_F(Install, AFolderAlreadyThereIsToleratedAndItsFilesOverwritten) {
    MakeFolders(kInstalled);
    for (const char* name : kProductFiles) WriteFileBytes(std::string(kInstalled) + "\\" + name, "older");
    Outcome run = PressOk();
    EXPECT_EQ(run.progress, kDefaultProgress);
    EXPECT_EQ(BoxTexts(run.boxes), std::vector<std::string>{kSuccess});
    EXPECT_EQ(FolderFailureCount, 1);
    EXPECT_EQ(FinishFlag, -1);
    ExpectInstalled(kInstalled);
    EXPECT_EQ(ReadFileBytes(kRecord), "c:\\zarvo\\quorbel\r");
}

TEST_F(Install, TheTenthFolderFailureEndsTheRunAndFreesTheRecord) {
    MakeFolders(kInstalled);
    FolderFailureCount = 9;
    std::vector<bool> goneAtBox;
    Outcome run = PressOk(nullptr, [&](HWND) { goneAtBox.push_back(!FileExists(kRecord)); });
    EXPECT_EQ(goneAtBox, (std::vector<bool>{true, true})) << "the record file the run made goes before any box";
    EXPECT_EQ(run.progress, kUntilMakingDir);
    EXPECT_EQ(BoxTexts(run.boxes), (std::vector<std::string>{kSomeProblem, "Folder creation error!"}));
    EXPECT_EQ(FinishFlag, 1);
    EXPECT_EQ(FolderFailureCount, 10);
    EXPECT_TRUE(FolderEntries(kInstalled).empty());
    EXPECT_EQ(FolderEntries(kStaging), Names(0, 5));
    EXPECT_FALSE(FileExists(kRecord)) << "no record, not even an empty file";
}

TEST_F(Install, AMissingStagedFileTakesTheGeneralFailurePath) {
    RemoveTree(std::string(kStaging) + "\\qb.exe");
    Outcome run = PressOk();
    EXPECT_EQ(run.progress, Progress(std::vector<std::string>(kDefaultProgress.begin(), kDefaultProgress.begin() + 5),
                                     {"Unknown Error!"}));
    EXPECT_EQ(BoxTexts(run.boxes), (std::vector<std::string>{kSomeProblem, kFreeSupport}));
    EXPECT_TRUE(run.endedByRun) << "the general path ends the dialog itself";
    ASSERT_FALSE(gPauses.empty());
    EXPECT_EQ(gPauses.back(), 1000u) << "a second's wait before the last box";
    EXPECT_EQ(FinishFlag, -1);
    EXPECT_TRUE(FolderExists(kInstalled));
    EXPECT_TRUE(FolderEntries(kInstalled).empty()) << "nothing copied";
    EXPECT_EQ(FolderEntries(kStaging), Names(1, 5)) << "nothing deleted from staging";
    EXPECT_EQ(ReadFileBytes(kRecord), "c:\\zarvo\\quorbel\r") << "the record comes before the copies";
}

TEST_F(Install, AMissingFolderOnTheWayIsTooDeep) {
    struct Case {
        const char* what;
        const char* tail;
        bool staged;
        const char* folder;
    };
    const Case cases[] = {
        {"no c:\\zarvo at all", "", false, kInstalled},
        {"the install folder's parent missing", "c:\\nowhere\\quorbel", true, "c:\\nowhere\\quorbel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSandbox();
        if (c.staged) StageProduct();
        SetTail(c.tail);
        NewRunState();
        Outcome run = PressOk();
        EXPECT_EQ(run.progress, Progress({std::string("P:") + c.folder, "R:c:\\quorbelregistry.dat", "making dir",
                                          "written dir", "qb.exe"},
                                         {}));
        EXPECT_EQ(BoxTexts(run.boxes), std::vector<std::string>{kFolderDepth});
        EXPECT_EQ(FinishFlag, 1);
        EXPECT_EQ(FolderFailureCount, 1) << "the folder failure was tolerated";
        EXPECT_FALSE(FolderExists(c.folder));
        EXPECT_EQ(ReadFileBytes(kRecord), std::string(c.folder) + "\r");
        if (c.staged) EXPECT_EQ(FolderEntries(kStaging), Names(0, 5));
    }
}

// Every entry below c:\ that a run could make, with the bytes of every file.
std::vector<std::string> DriveState() {
    std::vector<std::string> state;
    for (const std::string& folder : {std::string("c:"), std::string("c:\\zarvo"), std::string(kStaging)})
        for (const std::string& name : FolderEntries(folder)) {
            std::string path = folder + "\\" + name;
            state.push_back(path + (FileExists(path) ? "=" + ReadFileBytes(path) : ""));
        }
    return state;
}

// The removal refuses a recorded folder that is relative, holds a control byte or is too long
// for its product paths to reach the system whole: the install refuses it first, so that no
// record names a folder that its removal would misread or never clean up.
TEST_F(Install, AFolderTheRemovalWouldRefuseIsRefusedBeforeAnythingIsMade) {
    const struct {
        const char* what;
        std::string tail;
    } cases[] = {
        // Read back from a record, it would name c:\zarvo\q, which then gets emptied.
        {"a carriage return in the folder", "c:\\zarvo\\q\rx"},
        {"a tab in the folder", "c:\\zarvo\\q\tx"},
        // + "\QBinstaller100.exe" is 256 bytes: the file services would cut the paths.
        {"a folder too long", "c:\\zarvo\\" + std::string(228, 'l')},
        {"a relative folder", "zarvo\\rel"},
        {"a relative folder after a record path", "c:\\elsewhere.dat zarvo\\rel"},
        {"a folder on the current drive's root", "\\zarvo\\rooted"},
        // The staged files would be copied onto themselves, and a removal would take them.
        {"the staging folder itself", "c:\\zarvo\\temp"},
        {"the staging folder, spelled otherwise", "C:/ZARVO/TEMP/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSandbox();
        StageProduct();
        SetTail(c.tail.c_str());
        NewRunState();
        const std::vector<std::string> before = DriveState();
        Outcome run = PressOk();
        ASSERT_EQ(BoxTexts(run.boxes), std::vector<std::string>{kFolderDepth});
        EXPECT_EQ(run.boxes[0].caption, "Quorbel");
        EXPECT_EQ(FinishFlag, 1);
        EXPECT_FALSE(run.endedByRun) << "the dialog ends at its next message";
        EXPECT_TRUE(run.progress.empty()) << run.progress[0];
        EXPECT_EQ(FolderFailureCount, 0) << "no folder was made";
        EXPECT_EQ(DriveState(), before) << "nothing made, copied or deleted";
        EXPECT_FALSE(FileExists(kRecord)) << "the record is not even opened";
        EXPECT_FALSE(FileExists("c:\\elsewhere.dat"));
    }
}

// The removal holds every level of its folder and deletes nothing below a link or a level
// it can't examine, nor in a folder deeper than it can hold: what the disk says of the
// levels already there is judged before anything is made, as the text is.
TEST_F(Install, AFolderBelowALinkOrTooDeepForARemovalIsRefusedBeforeAnythingIsMade) {
    std::string deep = "c:\\zarvo";
    for (int level = 2; level <= 64; ++level) deep += "\\d";  // c: and 64 levels below it
    const struct {
        const char* what;
        std::string tail;
    } cases[] = {
        {"the folder is a link", "c:\\zarvo\\linked"},
        {"a link above the folder", "c:\\zarvo\\linked\\quorbel"},
        {"a level that can't be examined", "c:\\zarvo\\locked\\quorbel"},
        {"a folder 64 levels below its drive", deep},
    };
    MakeFolders("c:\\zarvo\\target");
    MakeFolders("c:\\zarvo\\locked");
    MakeFolderLink("c:\\zarvo", "linked", "target");
    LockFolder("c:\\zarvo", "locked", true);
    const std::vector<std::string> before = DriveState();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetTail(c.tail.c_str());
        NewRunState();
        Outcome run = PressOk();
        EXPECT_EQ(BoxTexts(run.boxes), std::vector<std::string>{kFolderDepth});
        EXPECT_EQ(FinishFlag, 1);
        EXPECT_TRUE(run.progress.empty());
        EXPECT_EQ(DriveState(), before) << "nothing made, copied or deleted";
        EXPECT_TRUE(FolderEntries("c:\\zarvo\\target").empty()) << "nothing made behind the link";
        EXPECT_FALSE(FileExists(kRecord)) << "the record is not even opened";
    }
    LockFolder("c:\\zarvo", "locked", false);
    RemoveFolderLink("c:\\zarvo", "linked");
    // One level less, made up to its parent, is a folder a removal can hold: it installs.
    const std::string deepest = deep.substr(0, deep.size() - 2);
    MakeFolders(deepest.substr(0, deepest.size() - 2));
    SetTail(deepest.c_str());
    FinishFlag = 0;
    EXPECT_EQ(BoxTexts(PressOk().boxes), std::vector<std::string>{kSuccess});
    ExpectInstalled(deepest);
}

// The longest folder the removal accepts installs, and its record reads back whole.
TEST_F(Install, TheLongestFolderInstalls) {
    const std::string folder = "c:\\zarvo\\" + std::string(227, 'l');
    SetTail(folder.c_str());
    Outcome run = PressOk();
    EXPECT_EQ(BoxTexts(run.boxes), std::vector<std::string>{kSuccess});
    EXPECT_EQ(FinishFlag, -1);
    ExpectInstalled(folder);
    EXPECT_EQ(ReadFileBytes(kRecord), folder + "\r");
}

TEST_F(Install, ARecordThatCannotBeWrittenIsReportedWithItsErrorNumber) {
    struct Case {
        const char* what;
        bool heldOpen;  // else read-only
        const char* box;
    };
    const Case cases[] = {
        {"held open by another program", true, "Error 1000  52: please call 80-71ZARVO for tech support"},
        {"read-only", false, "Error 1000  70: please call 80-71ZARVO for tech support"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSandbox();
        StageProduct();
        FinishFlag = 0;
        WriteFileBytes(kRecord, "");
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.heldOpen)
            held = CreateFileA(kRecord, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        else
            SetFileAttributesA(kRecord, FILE_ATTRIBUTE_READONLY);
        Outcome run = PressOk();
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        SetFileAttributesA(kRecord, FILE_ATTRIBUTE_NORMAL);

        EXPECT_EQ(run.progress, kUntilMakingDir);
        EXPECT_EQ(BoxTexts(run.boxes), std::vector<std::string>{c.box});
        EXPECT_EQ(FinishFlag, -1);
        EXPECT_TRUE(FolderEntries(kInstalled).empty()) << "nothing copied";
        EXPECT_EQ(FolderEntries(kStaging), Names(0, 5));
        EXPECT_EQ(ReadFileBytes(kRecord), "");
        EXPECT_TRUE(RecordUnlocked());
    }
}

// Counts the presses a button is given.
struct PressCounter {
    static int presses;
    static WNDPROC original;
    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == BM_CLICK) ++presses;
        return CallWindowProcA(original, w, m, wp, lp);
    }
};
int PressCounter::presses = 0;
WNDPROC PressCounter::original = nullptr;

TEST_F(Install, ASecondPressDuringTheRunIsIgnored) {
    PressCounter::presses = 0;
    auto postPress = [](HWND dialog) { PostMessageA(GetDlgItem(dialog, kInstallButton), BM_CLICK, 0, 0); };
    Outcome run = PressOk(
        [&](HWND dialog) {
            HWND ok = GetDlgItem(dialog, kInstallButton);
            PressCounter::original = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrA(ok, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PressCounter::Proc)));
            postPress(dialog);  // taken by the procedure's pump
        },
        postPress);  // taken by the message box's own loop
    EXPECT_EQ(PressCounter::presses, 3) << "both extra presses reached the button during the run";
    EXPECT_EQ(run.progress, kDefaultProgress) << "one run only";
    EXPECT_EQ(BoxTexts(run.boxes), std::vector<std::string>{kSuccess});
    ExpectInstalled(kInstalled);
}

// Objects made alike in c:\zarvo\alike, to compare with what an install made, as this Wine
// reports them.
struct Alike {
    std::string plainFolder, protectedFolder, plainFile, protectedNewFile, protectedOpenFile;
    std::string fileInPlainFolder, fileInProtectedFolder;  // made there with no descriptor of its own
};

Alike MakeAlike(const std::string& openToAll) {
    const std::string at = "c:\\zarvo\\alike";
    MakeFolders(at);
    PSECURITY_DESCRIPTOR folderProtection = NewProtection(kProtectedFolder);
    PSECURITY_DESCRIPTOR recordProtection = NewProtection(kProtectedRecord);
    SECURITY_ATTRIBUTES folderAttributes = {sizeof(SECURITY_ATTRIBUTES), folderProtection, FALSE};
    SECURITY_ATTRIBUTES recordAttributes = {sizeof(SECURITY_ATTRIBUTES), recordProtection, FALSE};
    CreateDirectoryA((at + "\\plain").c_str(), nullptr);
    CreateDirectoryA((at + "\\protected").c_str(), &folderAttributes);
    WriteFileBytes(at + "\\plain.dat", "");
    CloseHandle(CreateFileA((at + "\\protected.dat").c_str(), GENERIC_WRITE, 0, &recordAttributes, CREATE_NEW, 0,
                            nullptr));
    // Open to everyone first, then protected through a handle.
    const std::string opened = at + "\\opened.dat";
    WriteFileBytes(opened, "");
    SetDaclText(opened, openToAll);
    HANDLE h = CreateFileA(opened.c_str(), GENERIC_READ | GENERIC_WRITE | WRITE_DAC, 0, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    EXPECT_TRUE(ApplyProtection(h, recordProtection));
    CloseHandle(h);
    WriteFileBytes(at + "\\plain\\inside.dat", "");
    WriteFileBytes(at + "\\protected\\inside.dat", "");
    LocalFree(folderProtection);
    LocalFree(recordProtection);
    return {DaclText(at + "\\plain"),          DaclText(at + "\\protected"),
            DaclText(at + "\\plain.dat"),      DaclText(at + "\\protected.dat"),
            DaclText(opened),                  DaclText(at + "\\plain\\inside.dat"),
            DaclText(at + "\\protected\\inside.dat")};
}

// The install folder and record an elevated run makes are protected from the start, and a
// record already there is protected through the handle that writes it; a run that is not
// elevated leaves both as the system makes them. A folder already there that anyone may change
// is taken over by an elevated run before any copy (the owner and permissions of a folder it
// makes); one that no one else may change, or a run that is not elevated, leaves a folder's
// permissions as they are. The product files take the folder's; no permission of a staged file
// survives the copy.
TEST_F(Install, AnElevatedRunProtectsTheFolderAndTheRecord) {
    struct Case {
        const char* what;
        bool elevated;
        bool recordThere;  // made beforehand, as this Wine makes a file (one that others may change is
                           // refused by an elevated run: see below)
        bool folderThere;  // made beforehand, open to everyone unless folderOwn
        bool folderOwn = false;
    };
    const Case cases[] = {
        {"elevated", true, false, false},
        {"not elevated", false, false, false},
        {"elevated, over a record", true, true, false},
        {"not elevated, over a record", false, true, false},
        {"elevated, into a folder anyone may change", true, false, true},
        {"not elevated, into a folder anyone may change", false, false, true},
        {"elevated, into a folder no one else may change", true, false, true, true},
    };
    const std::string openToAll = "D:(A;;FA;;;WD)";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSandbox();
        StageProduct();
        SetDaclText(std::string(kStaging) + "\\qb.exe", openToAll);
        NewRunState();
        if (c.recordThere) WriteFileBytes(kRecord, "an older, longer record\rtail");
        if (c.folderThere) {
            MakeFolders(kInstalled);
            if (!c.folderOwn) SetDaclText(kInstalled, "D:(A;OICI;FA;;;WD)");
        }
        const std::string recordBefore = DaclText(kRecord), folderBefore = DaclText(kInstalled);
        ElevationQuery = c.elevated ? Elevated : NotElevated;
        Outcome run = PressOk();
        ElevationQuery = realElevation;
        EXPECT_EQ(BoxTexts(run.boxes), std::vector<std::string>{kSuccess});
        ExpectInstalled(kInstalled);
        EXPECT_EQ(ReadFileBytes(kRecord), c.recordThere ? "c:\\zarvo\\quorbel\rrecord\rtail" : "c:\\zarvo\\quorbel\r");

        const Alike alike = MakeAlike(openToAll);
        ASSERT_NE(alike.protectedFolder, alike.plainFolder) << "this Wine keeps a DACL given at creation";
        ASSERT_NE(alike.protectedNewFile, alike.plainFile);
        // A record file found there is protected through its handle too; this Wine shows a plain
        // file as it shows a protected one, so that is seen in the test of a found record below.

        if (c.folderThere && (!c.elevated || c.folderOwn))
            EXPECT_EQ(DaclText(kInstalled), folderBefore) << "a folder already there keeps its permissions";
        else
            EXPECT_EQ(DaclText(kInstalled), c.elevated ? alike.protectedFolder : alike.plainFolder);
        if (c.elevated) {
            EXPECT_TRUE(OnlyOwnerAndAdministratorsMayChange(kInstalled));
            for (const char* name : kProductFiles)
                EXPECT_TRUE(OnlyOwnerAndAdministratorsMayChange(std::string(kInstalled) + "\\" + name)) << name;
        }
        if (c.recordThere)
            EXPECT_EQ(DaclText(kRecord), c.elevated ? alike.protectedOpenFile : recordBefore);
        else
            EXPECT_EQ(DaclText(kRecord), c.elevated ? alike.protectedNewFile : alike.plainFile);
        if (!c.folderThere || (c.elevated && !c.folderOwn))
            EXPECT_EQ(DaclText(std::string(kInstalled) + "\\qb.exe"),
                      c.elevated ? alike.fileInProtectedFolder : alike.fileInPlainFolder)
                << "the folder's permissions, nothing of the staged file's";
    }
}

// Someone who may write to a parent renames a level of the install folder away while the install
// runs, once the folder is made and the record written, and puts a link to another folder in its
// place. The levels are held from the judgement to the last copy: the rename fails, the copies
// land in the folder judged and recorded, and the other folder keeps what it has.
namespace {

struct Swap {
    std::string parent, name, target;  // parent\name is renamed away; a link to target takes its place
    bool tried = false, renamed = false;
};
Swap gSwap;

void SwapLevel() {
    gSwap.tried = true;
    const std::string level = gSwap.parent + "\\" + gSwap.name;
    gSwap.renamed = MoveFileA(level.c_str(), (level + "-away").c_str()) != 0;
    if (gSwap.renamed) MakeFolderLink(gSwap.parent, gSwap.name, gSwap.target);
}

}  // namespace

TEST_F(Install, NoLevelCanBeSwappedForALinkWhileTheInstallRuns) {
    const std::string folder = "c:\\zarvo\\apps\\quorbel";
    const struct {
        const char* what;
        bool folderThere;
        Swap swap;
    } cases[] = {
        {"the folder the run made", false, {"c:\\zarvo\\apps", "quorbel", "../other/quorbel"}},
        {"the folder that was there", true, {"c:\\zarvo\\apps", "quorbel", "../other/quorbel"}},
        {"a level above it", false, {"c:\\zarvo", "apps", "other"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResetSandbox();
        StageProduct();
        MakeFolders(c.folderThere ? folder : "c:\\zarvo\\apps");
        CanarySet canaries;
        canaries.Plant("c:\\zarvo\\other\\quorbel\\qb.exe");
        canaries.Plant("c:\\zarvo\\other\\quorbel\\notes.txt");
        SetTail(folder);
        NewRunState();
        gSwap = c.swap;
        Outcome run = PressOk(When("written dir", SwapLevel));
        RemoveFolderLink(gSwap.parent, gSwap.name);
        EXPECT_TRUE(gSwap.tried);
        EXPECT_FALSE(gSwap.renamed) << "a held level can't be renamed";
        EXPECT_EQ(BoxTexts(run.boxes), std::vector<std::string>{kSuccess});
        ExpectInstalled(folder);
        EXPECT_EQ(ReadFileBytes(kRecord), folder + "\r");
        canaries.ExpectIntact();
        EXPECT_EQ(FolderEntries("c:\\zarvo\\other\\quorbel"), (std::vector<std::string>{"notes.txt", "qb.exe"}));
    }
}

// The staged files are read, and their copies deleted, in the staging folder itself: never
// through a link there or at a staged name, nor in a folder put in its place while the install
// runs. A staging folder or staged file that is a link is no staged file: the install ends as
// when the staging folder is missing, and the files the links lead to stay as they were.
TEST_F(Install, StagedFilesAreTakenFromTheStagingFolderItselfAndNowhereElse) {
    const std::string elsewhere = "c:\\zarvo\\elsewhere";
    const struct {
        const char* what;
        std::function<void()> prepare, undo;  // the links, made and taken away
        const char* swapAt;                    // the staging folder is swapped for a link then
        const char* box;
    } cases[] = {
        {"the staging folder is a link",
         [&] {
             RemoveTree(kStaging);
             MakeFolderLink("c:\\zarvo", "temp", "elsewhere");
         },
         [] { RemoveFolderLink("c:\\zarvo", "temp"); }, nullptr, kFolderDepth},
        {"a staged file is a link",
         [&] {
             RemoveTree(std::string(kStaging) + "\\QBmanual100.txt");
             MakeFileLink(kStaging, "QBmanual100.txt", "../elsewhere/notes.txt");
         },
         [] { RemoveFileLink(kStaging, "QBmanual100.txt"); }, nullptr, kFolderDepth},
        {"the staging folder is swapped for a link before the last copy", [] {},
         [] { RemoveFolderLink("c:\\zarvo", "temp"); }, "QBinstaller100.exe", kSuccess},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartAgain();
        // What the links lead to: files under the product's names, and another.
        CanarySet canaries;
        for (int i = 0; i < 5; ++i)
            canaries.Plant(elsewhere + "\\" + kProductFiles[i], i == 1 ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL);
        canaries.Plant(elsewhere + "\\notes.txt", FILE_ATTRIBUTE_READONLY);
        const std::vector<std::string> there = FolderEntries(elsewhere);
        c.prepare();
        gSwap = {"c:\\zarvo", "temp", "elsewhere"};
        Outcome run = PressOk(c.swapAt ? When(c.swapAt, SwapLevel) : nullptr);
        c.undo();
        EXPECT_EQ(BoxTexts(run.boxes), std::vector<std::string>{c.box});
        EXPECT_FALSE(gSwap.renamed) << "a held level can't be renamed";
        canaries.ExpectIntact();
        EXPECT_EQ(FolderEntries(elsewhere), there);
        // Whatever landed in the install folder is the product's own.
        for (int i = 0; i < 5; ++i) {
            bool placed = false;
            const std::string bytes = ReadFileBytes(std::string(kInstalled) + "\\" + kProductFiles[i], &placed);
            if (placed) EXPECT_TRUE(bytes == ProductBytes(i)) << kProductFiles[i];
        }
        SetFileAttributesA((elsewhere + "\\notes.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
        if (std::string(c.box) == kSuccess) {
            ExpectInstalled(kInstalled);
            EXPECT_EQ(FolderEntries(kStaging), Names(4, 5)) << "the staged copies went from the staging folder";
        }
    }
}

// The folder was not there when judged, and something that is no folder takes its name before it
// is made: a link to another folder, or a file. It can't be held, so nothing is installed there,
// and no record names it (a removal would refuse the link for as long as it stays).
TEST_F(Install, SomethingThatIsNoFolderInTheFoldersPlaceBeforeItIsMadeIsRefused) {
    const struct {
        const char* what;
        bool link;  // else a file
    } cases[] = {{"a link to another folder", true}, {"a file", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartAgain();
        CanarySet canaries;
        canaries.Plant("c:\\zarvo\\elsewhere\\qb.exe", FILE_ATTRIBUTE_READONLY);
        Outcome run = PressOk(When("making dir", [&] {
            if (c.link) MakeFolderLink("c:\\zarvo", "quorbel", "elsewhere");
            else canaries.Plant(kInstalled);
        }));
        const bool linked = IsReparsePoint(kInstalled);
        RemoveFolderLink("c:\\zarvo", "quorbel");
        EXPECT_EQ(linked, c.link);
        EXPECT_EQ(BoxTexts(run.boxes), std::vector<std::string>{kFolderDepth});
        EXPECT_EQ(FinishFlag, 1);
        EXPECT_FALSE(FileExists(kRecord)) << "no record names it, nor an empty file the run made";
        canaries.ExpectIntact();
        EXPECT_EQ(FolderEntries("c:\\zarvo\\elsewhere"), std::vector<std::string>{"qb.exe"});
        EXPECT_EQ(FolderEntries(kStaging), Names(0, 5)) << "nothing copied or deleted";
        SetFileAttributesA("c:\\zarvo\\elsewhere\\qb.exe", FILE_ATTRIBUTE_NORMAL);
    }
}

// A folder that is not the product's alone (a drive's root, a known folder by any spelling) is
// installed into as it is: an elevated run never takes it over, and it keeps its permissions.
TEST_F(Install, ARootOrAKnownFolderKeepsItsPermissions) {
    const struct {
        const char* what;
        const char* tail;
        const char* folder;  // the same folder, as the test names it
    } cases[] = {
        {"a drive's root", "t:", "t:\\"},
        {"a known folder, by another spelling", "C:/PROGRAMDATA/", "c:\\ProgramData"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartAgain();
        const std::string before = DaclText(c.folder);
        SetTail(c.tail);
        ElevationQuery = Elevated;
        Outcome run = PressOk();
        ElevationQuery = realElevation;
        EXPECT_EQ(BoxTexts(run.boxes), std::vector<std::string>{kSuccess});
        EXPECT_EQ(DaclText(c.folder), before);
        for (const char* name : kProductFiles) RemoveTree(std::string(c.folder) + "\\" + name);
    }
}

namespace {

// Whether two paths open the same folder.
bool SameFolder(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION info[2] = {};
    const std::string paths[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        HANDLE h = CreateFileA(paths[i].c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        GetFileInformationByHandle(h, &info[i]);
        CloseHandle(h);
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

}  // namespace

// A 32-bit program on 64-bit Windows: "System32" names SysWOW64 to it, "Sysnative" the native
// system folder. The install folder and the record land where their names lead this program,
// the folder of the same name on the other side keeps what it has, and the thread still sees
// System32 as SysWOW64 afterwards: the redirection is the thread's own, and DLLs load by it.
TEST_F(Install, UnderWow64TheSystemFolderIsTheOneItsNameMeans) {
    BOOL wow64 = FALSE;
    if (!IsWow64Process(GetCurrentProcess(), &wow64) || !wow64)
        GTEST_SKIP() << "only a 32-bit program on 64-bit Windows sees these spellings";
    const std::string wow = "c:\\windows\\syswow64\\", native = "c:\\windows\\sysnative\\";
    const struct {
        const char* what;
        const char* tail;
        std::string folder, installed;  // as named, and where it must be
        std::string record;             // where the record must be
        std::string other;              // a canary where nothing may land
    } cases[] = {
        {"the folder in System32", "c:\\windows\\system32\\qbtest", "c:\\windows\\system32\\qbtest", wow + "qbtest",
         kRecord, native + "qbtest\\qb.exe"},
        {"the folder in Sysnative", "c:\\windows\\sysnative\\qbtest", "c:\\windows\\sysnative\\qbtest",
         native + "qbtest", kRecord, wow + "qbtest\\qb.exe"},
        {"the record in System32", "c:\\windows\\system32\\qbtest.dat c:\\zarvo\\quorbel", kInstalled, kInstalled,
         wow + "qbtest.dat", native + "qbtest.dat"},
    };
    ASSERT_TRUE(SameFolder("c:\\windows\\system32", wow)) << "the precondition: this thread is redirected";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartAgain();
        CanarySet canaries;
        canaries.Plant(c.other);
        SetTail(c.tail);
        Outcome run = PressOk();
        EXPECT_TRUE(SameFolder("c:\\windows\\system32", wow)) << "the thread is still redirected";
        EXPECT_EQ(BoxTexts(run.boxes), std::vector<std::string>{kSuccess});
        ExpectInstalled(c.installed);
        EXPECT_EQ(ReadFileBytes(c.record), c.folder + "\r");
        canaries.ExpectIntact();
        RemoveTree(c.other);
        if (c.installed != kInstalled) RemoveTree(c.installed);
        if (c.record != kRecord) RemoveTree(c.record);
    }
}

namespace {

const ACCESS_MASK kPathRights = kReplaceRights | kReplaceEntriesRights;

bool OthersMayReplace(const std::string& sddl, ACCESS_MASK rights) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return true;
    DWORD buffer[32];
    bool others = OthersRights(descriptor, ProcessUserSid(buffer), rights) != 0;
    LocalFree(descriptor);
    return others;
}

// What a descriptor gives Authenticated Users on the object itself.
ACCESS_MASK AuthenticatedUsersHere(const std::string& sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ACCESS_MASK given = 0;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr) ||
        !GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !dacl)
        return 0;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* entry = nullptr;
        if (GetAce(dacl, i, reinterpret_cast<void**>(&entry)) && entry->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
            !(entry->Header.AceFlags & INHERIT_ONLY_ACE) && IsWellKnownSid(&entry->SidStart, WinAuthenticatedUserSid))
            given |= entry->Mask;
    }
    LocalFree(descriptor);
    return given;
}

// Another elevated install's turn, held by a thread of its own while this lives.
class OtherElevatedInstall {
public:
    OtherElevatedInstall() {
        thread_ = CreateThread(nullptr, 0, Hold, this, 0, nullptr);
        WaitForSingleObject(taken_, 5000);
    }
    ~OtherElevatedInstall() {
        SetEvent(done_);
        WaitForSingleObject(thread_, 5000);
        CloseHandle(thread_);
        CloseHandle(taken_);
        CloseHandle(done_);
    }

private:
    static DWORD WINAPI Hold(void* self) {
        auto* other = static_cast<OtherElevatedInstall*>(self);
        HANDLE turn = CreateMutexA(nullptr, TRUE, kElevatedInstallTurn);
        SetEvent(other->taken_);
        WaitForSingleObject(other->done_, INFINITE);
        ReleaseMutex(turn);
        CloseHandle(turn);
        return 0;
    }
    HANDLE taken_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE done_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread_ = nullptr;
};

}  // namespace

// After an elevated install says it succeeded, no one but the owner, Administrators and SYSTEM
// may rename or replace the folder through any level of its path: a level that lets others
// loses exactly those rights for them (they still read it and add their own files), and the
// removal then takes the folder whole. When that can't be done (a level someone else owns, a
// root that lets others delete what it holds, a level that won't take the change), or while
// another elevated install runs, the install is refused before anything is made; a run that
// fails later puts the levels back as they were, unless its record stands for a removal to
// finish.
TEST_F(Install, NoOneElseMayReplaceTheFolderThroughALevelAboveIt) {
    const std::string trustedLevel = "O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";
    enum Then { kNothing, kAnotherInstall, kRecordHeld, kStagedFileMissing };
    const struct {
        const char* what;
        std::string root, level;  // c:\ and c:\zarvo
        bool refuseChanges;
        Then then;
        std::vector<std::string> boxes;
    } cases[] = {
        {"a folder below the root as Windows makes it", kWindowsRoot, kBelowTheRoot, false, kNothing, {kSuccess}},
        {"a level no one else may replace", kWindowsRoot, trustedLevel, false, kNothing, {kSuccess}},
        {"a level another user owns", kWindowsRoot, std::string("O:") + kOtherUser + (kBelowTheRoot + 4), false,
         kNothing, {kFolderDepth}},
        {"a root that lets others delete what it holds", std::string(kWindowsRoot) + "(A;;0x40;;;AU)", trustedLevel,
         false, kNothing, {kFolderDepth}},
        {"a level that won't take the change", kWindowsRoot, kBelowTheRoot, true, kNothing, {kFolderDepth}},
        {"while another elevated install runs", kWindowsRoot, kBelowTheRoot, false, kAnotherInstall,
         {"Error 1000  52: please call 80-71ZARVO for tech support"}},
        {"then the record held by another program", kWindowsRoot, kBelowTheRoot, false, kRecordHeld,
         {"Error 1000  52: please call 80-71ZARVO for tech support"}},
        {"then a staged file missing", kWindowsRoot, kBelowTheRoot, false, kStagedFileMissing,
         {kSomeProblem, kFreeSupport}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartAgain();
        StoredAccess stored;
        ASSERT_TRUE(stored.Set("c:\\", c.root));
        ASSERT_TRUE(stored.Set("c:\\zarvo", c.level));
        stored.refuseChanges = c.refuseChanges;
        HANDLE holder = INVALID_HANDLE_VALUE;
        if (c.then == kRecordHeld) {
            WriteFileBytes(kRecord, "");
            holder = CreateFileA(kRecord, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        }
        if (c.then == kStagedFileMissing) RemoveTree(std::string(kStaging) + "\\qb.exe");
        std::unique_ptr<OtherElevatedInstall> other;
        if (c.then == kAnotherInstall) other.reset(new OtherElevatedInstall);
        ElevationQuery = Elevated;
        Outcome run = PressOk();
        other.reset();
        if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
        EXPECT_EQ(BoxTexts(run.boxes), c.boxes);
        if (c.boxes[0] == kSuccess) {
            ExpectInstalled(kInstalled);
            const std::string level = stored.Get("c:\\zarvo");
            EXPECT_FALSE(OthersMayReplace(level, kPathRights)) << level;
            if (c.level == kBelowTheRoot)
                EXPECT_EQ(AuthenticatedUsersHere(level), 0x1301bfu & ~DELETE) << "everything else stays: " << level;
            else
                EXPECT_EQ(level, c.level) << "a level no one else may replace is left as it is";
            // The removal now takes the folder whole: no one else may have put it there.
            ErrorState error = {};
            DynString folder;
            EXPECT_EQ(PlanRemoval(error, folder), RemoveWholeFolder);
        } else if (c.then == kStagedFileMissing) {
            // The record stands, naming the folder made, for a removal to finish: the path to
            // it stays closed to others, or the removal could not trust it.
            EXPECT_FALSE(OthersMayReplace(stored.Get("c:\\zarvo"), kPathRights)) << "kept as the run left it";
        } else {
            EXPECT_EQ(stored.Get("c:\\zarvo"), StoredAccess::Normal(c.level)) << "put back as it was";
            if (c.then == kNothing || c.then == kAnotherInstall) {
                EXPECT_FALSE(FolderExists(kInstalled)) << "nothing made";
                EXPECT_FALSE(FileExists(kRecord));
            }
        }
        ElevationQuery = realElevation;
    }
}

// Not elevated, the install changes no permission: a removal then takes only the product's
// files from a folder whose path others may change.
TEST_F(Install, ARunThatIsNotElevatedChangesNoLevel) {
    StoredAccess stored;
    ASSERT_TRUE(stored.Set("c:\\", kWindowsRoot));
    ASSERT_TRUE(stored.Set("c:\\zarvo", kBelowTheRoot));
    ElevationQuery = NotElevated;
    Outcome run = PressOk();
    EXPECT_EQ(BoxTexts(run.boxes), std::vector<std::string>{kSuccess});
    EXPECT_EQ(stored.Get("c:\\zarvo"), kBelowTheRoot);
    ErrorState error = {};
    DynString folder;
    EXPECT_EQ(PlanRemoval(error, folder), RemoveProductFilesOnly);
}

bool IsProductName(const std::string& name) {
    return std::find(kProductFiles, kProductFiles + 5, name) != kProductFiles + 5;
}

// A folder found there that anyone may change is taken over by an elevated install only when it
// is the product's alone: with anything in it but the product's files (another user's file, a
// folder), the install is refused before anything is made, since a removal would then sweep
// them with it. It is taken over only once the record names it, and looked at again then: a run
// that fails after, or finds something new in it, gives it back its permissions. Not elevated,
// the install changes no permission and uses it only when it holds nothing but the product's
// files; the removal then takes only the product's files from it.
TEST_F(Install, AFoundFolderIsTakenOverOnlyWhenItIsTheProductsAlone) {
    const std::string openToAll = "D:(A;OICI;FA;;;WD)";
    const std::string letter = std::string(kInstalled) + "\\letter.txt";
    enum Then { kNothing, kRecordHeld, kFileAddedOnceJudged, kStagedFileMissing };
    const struct {
        const char* what;
        bool elevated;
        std::vector<const char*> inside;  // files there before the run ("docs\\" a folder)
        Then then;
        std::vector<std::string> boxes;
    } cases[] = {
        {"another user's file in it", true, {"letter.txt"}, kNothing, {kFolderDepth}},
        {"a folder in it", true, {"docs\\"}, kNothing, {kFolderDepth}},
        {"another user's file in it, not elevated", false, {"letter.txt"}, kNothing, {kFolderDepth}},
        {"an earlier install's files in it, not elevated", false, {"qb.exe", "QBmanual100.txt"}, kNothing, {kSuccess}},
        {"an earlier install's files in it", true, {"qb.exe", "QBmanual100.txt"}, kNothing, {kSuccess}},
        {"empty, then the record held by another program", true, {}, kRecordHeld,
         {"Error 1000  52: please call 80-71ZARVO for tech support"}},
        {"empty, then a file added once it was judged", true, {}, kFileAddedOnceJudged, {kFolderDepth}},
        {"an earlier install's files in it, then a staged file missing", true, {"qb.exe", "QBmanual100.txt"},
         kStagedFileMissing, {kSomeProblem, kFreeSupport}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartAgain();
        MakeFolders(kInstalled);
        CanarySet canaries;
        for (const char* name : c.inside) {
            const std::string path = std::string(kInstalled) + "\\" + name;
            if (path.back() == '\\') MakeFolders(path.substr(0, path.size() - 1));
            else if (IsProductName(name)) WriteFileBytes(path, "an earlier install's");
            else canaries.Plant(path);
        }
        SetDaclText(kInstalled, openToAll);
        const std::string before = DaclText(kInstalled);
        HANDLE holder = INVALID_HANDLE_VALUE;
        if (c.then == kRecordHeld) {
            WriteFileBytes(kRecord, "");
            holder = CreateFileA(kRecord, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        }
        if (c.then == kStagedFileMissing) RemoveTree(std::string(kStaging) + "\\QBmanual100.PDF");
        ElevationQuery = c.elevated ? Elevated : NotElevated;
        Outcome run = PressOk(c.then == kFileAddedOnceJudged ? When("making dir", [&] { canaries.Plant(letter); })
                                                             : nullptr);
        ElevationQuery = realElevation;
        if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);
        EXPECT_EQ(BoxTexts(run.boxes), c.boxes);
        if (c.boxes[0] == kSuccess && c.elevated) {
            EXPECT_TRUE(OnlyOwnerAndAdministratorsMayChange(kInstalled)) << "taken over";
        } else {
            EXPECT_EQ(DaclText(kInstalled), before) << "its permissions as they were";
        }
        if (c.boxes[0] == kFolderDepth) {
            EXPECT_EQ(ReadFileBytes(kRecord), "") << "no record names it";
            EXPECT_EQ(FolderEntries(kStaging), Names(0, 5)) << "nothing copied or deleted";
        }
        if ((!c.elevated && c.boxes[0] == kSuccess) || c.then == kStagedFileMissing) {
            ErrorState error = {};
            DynString folder;
            EXPECT_EQ(PlanRemoval(error, folder), RemoveProductFilesOnly) << "others may have put files in it";
        }
        canaries.ExpectIntact();
    }
}

// Another user's files under product names, in a folder that anyone may change, which an elevated
// install takes over: no folder the install protected may keep them, since whoever runs them next
// would run them with their own rights. They go before the takeover, all or none, through the
// held folder: when their program holds one open without sharing, none goes and the folder is
// refused, with nothing changed; otherwise a run cut short right after the takeover (at "written
// dir") leaves a protected folder that holds none of them.
TEST_F(Install, AnotherUsersFilesGoBeforeTheFolderIsTakenOver) {
    const std::string theirs = std::string(kInstalled) + "\\QBmanual100.doc";
    const std::string earlier = std::string(kInstalled) + "\\qb.exe";
    for (bool heldOpen : {true, false}) {
        SCOPED_TRACE(heldOpen ? "one held open by their program" : "none held open");
        StartAgain();
        MakeFolders(kInstalled);
        WriteFileBytes(earlier, "an earlier install's");
        WriteFileBytes(theirs, "another user's program");
        SetDaclText(kInstalled, "D:(A;OICI;FA;;;WD)");
        const std::string before = DaclText(kInstalled);
        HANDLE held = heldOpen ? CreateFileA(theirs.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)
                               : INVALID_HANDLE_VALUE;
        bool protectedThen = false;
        std::vector<std::string> inItThen;
        ElevationQuery = Elevated;
        Outcome run = PressOk(When("written dir", [&] {
            protectedThen = OnlyOwnerAndAdministratorsMayChange(kInstalled);
            inItThen = FolderEntries(kInstalled);
        }));
        ElevationQuery = realElevation;
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        if (heldOpen) {
            EXPECT_EQ(BoxTexts(run.boxes), std::vector<std::string>{kFolderDepth});
            EXPECT_EQ(ReadFileBytes(theirs), "another user's program");
            EXPECT_EQ(ReadFileBytes(earlier), "an earlier install's") << "all or none";
            EXPECT_EQ(DaclText(kInstalled), before) << "its permissions as they were";
            EXPECT_FALSE(FileExists(kRecord)) << "no record names it";
        } else {
            EXPECT_EQ(BoxTexts(run.boxes), std::vector<std::string>{kSuccess});
            EXPECT_TRUE(protectedThen) << "the precondition: taken over by then";
            EXPECT_TRUE(inItThen.empty()) << "a protected folder held " << inItThen[0];
            ExpectInstalled(kInstalled);
        }
    }
}

// An elevated install that fails once it has made the folder (a staged file missing) leaves the
// folder and a record that names it, for a removal to finish. The removal must finish the job:
// when it says it succeeded, the folder this install made is gone too, not left behind because
// levels opened again, or a record file found there opened again to others, would keep the
// removal from trusting the folder; and a record it can't finish is no way out either.
TEST_F(Install, AFolderAFailedRunMadeIsGoneOnceARemovalSaysItSucceeded) {
    const struct {
        const char* what;
        const char* recordDacl;  // a record file there before the run, with these permissions
    } cases[] = {
        {"no record file before", nullptr},
        {"a record file found there, open to everyone", "D:(A;;FA;;;WD)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartAgain();
        StoredAccess stored;
        ASSERT_TRUE(stored.Set("c:\\", kWindowsRoot));
        ASSERT_TRUE(stored.Set("c:\\zarvo", kBelowTheRoot));
        if (c.recordDacl) {
            WriteFileBytes(kRecord, "");
            SetDaclText(kRecord, c.recordDacl);
        }
        RemoveTree(std::string(kStaging) + "\\qb.exe");
        ElevationQuery = Elevated;
        Outcome run = PressOk();
        ElevationQuery = realElevation;
        if (c.recordDacl) {
            // A record file others may change is refused before anything is made.
            EXPECT_EQ(BoxTexts(run.boxes), std::vector<std::string>{"Error 1000  52: please call 80-71ZARVO for tech support"});
            EXPECT_FALSE(FolderExists(kInstalled));
            EXPECT_EQ(ReadFileBytes(kRecord), "");
            continue;
        }
        ASSERT_EQ(BoxTexts(run.boxes), (std::vector<std::string>{kSomeProblem, kFreeSupport}));
        ASSERT_TRUE(FolderExists(kInstalled)) << "the precondition: the run made the folder";
        ASSERT_EQ(ReadFileBytes(kRecord), "c:\\zarvo\\quorbel\r");

        NewRunState();  // the removal is a run of its own
        removal::RemovalRun removed = removal::RunRemoval();
        EXPECT_EQ(BoxTexts(removed.boxes), std::vector<std::string>{removal::kSuccess});
        EXPECT_FALSE(FileExists(kRecord));
        EXPECT_FALSE(FolderExists(kInstalled)) << "the install's own folder is left after a removal that said it succeeded";
    }
}

// A record file found at the record's path that no one else may change gets the record's
// protection once it is opened; it is one more change of permissions. A run refused before the
// record stands puts it back with the others, as it puts back the record's bytes; once the record
// stands, naming the folder for a removal to finish, it keeps it, as the levels keep theirs. One
// that others may change is no record an elevated install writes: refused, as it was.
TEST_F(Install, ARecordFoundThereGetsItsPermissionsBackWhenTheRunIsRefused) {
    const std::string trusted = "O:BAD:(A;;FA;;;BA)(A;;FA;;;SY)";
    const struct {
        const char* what;
        std::string found;       // the record file's owner and DACL, as Windows would keep them
        bool stagedFileMissing;  // else the folder is refused once the record names it
        std::vector<std::string> boxes;
    } cases[] = {
        {"then a staged file missing", trusted, true, {kSomeProblem, kFreeSupport}},
        {"then a file added to the found folder once it was judged", trusted, false, {kFolderDepth}},
        {"open to everyone", "O:BAD:(A;;FA;;;WD)", true, {"Error 1000  52: please call 80-71ZARVO for tech support"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartAgain();
        WriteFileBytes(kRecord, "someone's notes\r\n");
        StoredAccess stored;
        ASSERT_TRUE(stored.Set(kRecord, c.found));
        std::function<void(HWND)> beforePress;
        if (c.stagedFileMissing) {
            RemoveTree(std::string(kStaging) + "\\qb.exe");
        } else {
            MakeFolders(kInstalled);
            SetDaclText(kInstalled, "D:(A;OICI;FA;;;WD)");
            beforePress = When("making dir", [] { WriteFileBytes(std::string(kInstalled) + "\\letter.txt", "mine"); });
        }
        ElevationQuery = Elevated;
        Outcome run = PressOk(beforePress);
        ElevationQuery = realElevation;
        ASSERT_EQ(BoxTexts(run.boxes), c.boxes);
        if (c.boxes[0] == kSomeProblem) {
            EXPECT_EQ(ReadFileBytes(kRecord).substr(0, 17), "c:\\zarvo\\quorbel\r") << "the record stands";
            EXPECT_NE(stored.Get(kRecord), StoredAccess::Normal(c.found)) << "and keeps its protection";
            EXPECT_FALSE(OthersMayReplace(stored.Get(kRecord), kPathRights)) << stored.Get(kRecord);
        } else {
            EXPECT_EQ(ReadFileBytes(kRecord), "someone's notes\r\n") << "its bytes put back";
            EXPECT_EQ(stored.Get(kRecord), StoredAccess::Normal(c.found)) << "its permissions put back";
        }
    }
}

// Windows checks rights when a handle is opened, and a handle that may only change permissions
// shares nothing that an open for writing checks: whoever could change a record file found there
// may hold such a handle from before the run, and once the install has said it succeeded, open
// the record to themselves, write another folder in it and protect it again. The removal then
// trusts the record and sweeps that folder whole. The record a successful elevated install leaves
// is one no handle from before the run reaches.
TEST_F(Install, AHandleOpenedBeforeTheRunCantOpenTheRecordAgain) {
    WriteFileBytes(kRecord, "someone's notes\r\n");
    SetDaclText(kRecord, "D:(A;;FA;;;WD)");
    HANDLE before = CreateFileA(kRecord, READ_CONTROL | WRITE_DAC, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(before, INVALID_HANDLE_VALUE);
    ElevationQuery = Elevated;
    Outcome run = PressOk();
    ElevationQuery = realElevation;
    if (BoxTexts(run.boxes) == std::vector<std::string>{kSuccess}) {
        ASSERT_TRUE(OnlyOwnerAndAdministratorsMayChange(kRecord)) << "the precondition: the record is protected";
        PSECURITY_DESCRIPTOR open = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA("D:(A;;FA;;;WD)", SDDL_REVISION_1, &open,
                                                                         nullptr));
        SetKernelObjectSecurity(before, DACL_SECURITY_INFORMATION, open);
        LocalFree(open);
        EXPECT_TRUE(OnlyOwnerAndAdministratorsMayChange(kRecord)) << "opened to everyone again: " << DaclText(kRecord);
    } else {
        EXPECT_EQ(ReadFileBytes(kRecord), "someone's notes\r\n");
    }
    CloseHandle(before);
}

// A folder found there that no one else may change is used as it is, whatever it holds. But it
// got there while a level above it let others rename folders in and out: anyone could have put
// someone else's folder, with its owner's files, in the product's place before the run. Once
// the install has closed that level, the removal trusts the path and would sweep the folder
// whole, its owner's files with it. Such a folder is used only when it holds nothing but the
// product's files, as one that others may change is; or it stays one that the removal takes only
// the product's files from.
TEST_F(Install, AFolderFoundBelowAnOpenLevelIsNotLeftForTheRemovalToSweep) {
    StoredAccess stored;
    ASSERT_TRUE(stored.Set("c:\\", kWindowsRoot));
    ASSERT_TRUE(stored.Set("c:\\zarvo", kBelowTheRoot));
    MakeFolders(kInstalled);
    CanarySet canaries;
    canaries.Plant(std::string(kInstalled) + "\\payroll.xls");
    ASSERT_TRUE(OnlyOwnerAndAdministratorsMayChange(kInstalled)) << "the precondition: the folder is its owner's";
    ElevationQuery = Elevated;
    Outcome run = PressOk();
    ElevationQuery = realElevation;
    ErrorState error = {};
    DynString folder;
    if (BoxTexts(run.boxes) == std::vector<std::string>{kSuccess}) {
        EXPECT_NE(PlanRemoval(error, folder), RemoveWholeFolder) << "the removal would take payroll.xls with it";
    } else {
        EXPECT_EQ(BoxTexts(run.boxes), std::vector<std::string>{kFolderDepth});
        EXPECT_EQ(stored.Get("c:\\zarvo"), kBelowTheRoot) << "its permissions as they were";
        EXPECT_FALSE(FileExists(kRecord));
    }
    canaries.ExpectIntact();
}

namespace {

// The changes of owner the run asks for. On Windows an elevated administrator's default owner is
// Administrators; this Wine's is a group that no rule trusts, so a change to it is stored as
// Windows would make it.
decltype(&SetKernelObjectSecurity) gStoredChange;
int gOwnerChanges;
BOOL WINAPI OwnedAsOnWindows(HANDLE object, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR given) {
    if (!(what & OWNER_SECURITY_INFORMATION)) return gStoredChange(object, what, given);
    ++gOwnerChanges;
    PSID owner = nullptr;
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0, size = SECURITY_MAX_SID_SIZE, got = 0;
    BYTE token[sizeof(TOKEN_OWNER) + SECURITY_MAX_SID_SIZE], administrators[SECURITY_MAX_SID_SIZE];
    HANDLE process = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &process);
    GetTokenInformation(process, TokenOwner, token, sizeof token, &got);
    CloseHandle(process);
    GetSecurityDescriptorOwner(given, &owner, &defaulted);
    if (!owner || !EqualSid(owner, reinterpret_cast<TOKEN_OWNER*>(token)->Owner))
        return gStoredChange(object, what, given);
    CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size);
    GetSecurityDescriptorDacl(given, &present, &dacl, &defaulted);
    GetSecurityDescriptorControl(given, &control, &revision);
    SECURITY_DESCRIPTOR windows;
    InitializeSecurityDescriptor(&windows, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorOwner(&windows, administrators, FALSE);
    SetSecurityDescriptorDacl(&windows, present, dacl, FALSE);
    SetSecurityDescriptorControl(&windows, SE_DACL_PROTECTED, control & SE_DACL_PROTECTED);
    return gStoredChange(object, what, &windows);
}

}  // namespace

// A folder that another user owns stays theirs to open again: Windows checks rights when a handle
// is opened, and an owner may always change the permissions, so whoever made it (to swap qb.exe
// later) can hold a handle with that right from before the takeover and give themselves back
// every right once the install has said it succeeded. Taking it over protects nothing, and takes
// someone's folder from them: it is refused, as a level another user owns is. So is one made in
// the folder's place while the run makes it, whoever owns it, which a user who asked for a new
// folder can't know of. A folder that Administrators own, open to everyone, found there before
// the run, is still taken over.
TEST_F(Install, AFolderAnotherUserOwnsIsNotTakenOver) {
    const std::string theirs = std::string("O:") + kOtherUser + "D:(A;OICI;FA;;;WD)";
    const struct {
        const char* what;
        std::string sddl;
        bool onceJudged;  // made while the run makes the folder, else before the run
        std::vector<std::string> boxes;
    } cases[] = {
        {"another user's, made before the run", theirs, false, {kFolderDepth}},
        {"another user's, made once the run has judged the folder", theirs, true, {kFolderDepth}},
        {"Administrators', open to everyone", "O:BAD:(A;OICI;FA;;;WD)", false, {kSuccess}},
        {"Administrators', open to everyone, made once the run has judged the folder", "O:BAD:(A;OICI;FA;;;WD)", true,
         {kFolderDepth}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartAgain();
        StoredAccess stored;
        gStoredChange = SecurityChange;
        SecurityChange = OwnedAsOnWindows;
        gOwnerChanges = 0;
        auto make = [&] {
            MakeFolders(kInstalled);
            SetDaclText(kInstalled, "D:(A;OICI;FA;;;WD)");  // this Wine then lets it be opened to be changed
            ASSERT_TRUE(stored.Set(kInstalled, c.sddl));
        };
        if (!c.onceJudged) make();
        ElevationQuery = Elevated;
        Outcome run = PressOk(c.onceJudged ? When("making dir", make) : nullptr);
        ElevationQuery = realElevation;
        EXPECT_EQ(BoxTexts(run.boxes), c.boxes);
        if (c.boxes[0] == kSuccess) {
            EXPECT_FALSE(OthersMayReplace(stored.Get(kInstalled), kPathRights)) << "taken over";
        } else {
            EXPECT_EQ(gOwnerChanges, 0) << "a takeover of their folder was tried";
            EXPECT_EQ(stored.Get(kInstalled), StoredAccess::Normal(c.sddl)) << "its permissions as they were";
            EXPECT_TRUE(FolderEntries(kInstalled).empty()) << "nothing installed";
            EXPECT_EQ(ReadFileBytes(kRecord), "") << "no record names it";
        }
    }
}

// A drive letter mapped onto a folder (a substituted drive, a share of a folder) is the root of
// the path as it is named, not of the folder's drive: the levels above that folder can still be
// renamed, and the product with them. An elevated install closes them to others as it closes the
// levels below, or refuses with nothing made; and the removal takes the folder whole only when
// no one else may replace any of them.
TEST_F(Install, ALevelAboveTheFolderAMappedDriveStandsForIsClosedOrTheInstallRefused) {
    struct Unmap {
        ~Unmap() { UnmapDrive("x:"); }
    } unmap;
    MakeFolders("c:\\zarvo\\shared");
    MapDrive("x:", "c:\\zarvo\\shared");
    SubstitutedDrive asOnWindows("x:", "c:\\zarvo\\shared");  // this Wine names the drive, not the folder
    StoredAccess stored;
    ASSERT_TRUE(stored.Set("c:\\", kWindowsRoot));
    ASSERT_TRUE(stored.Set("c:\\zarvo", kBelowTheRoot));
    SetTail("x:\\quorbel");
    ElevationQuery = Elevated;
    Outcome run = PressOk();
    ElevationQuery = realElevation;
    ErrorState error = {};
    DynString folder;
    if (BoxTexts(run.boxes) == std::vector<std::string>{kSuccess}) {
        EXPECT_FALSE(OthersMayReplace(stored.Get("c:\\zarvo"), kPathRights))
            << "anyone may still rename c:\\zarvo, and the product with it: " << stored.Get("c:\\zarvo");
        // Whole only when no one else may replace a level; this Wine may tell another volume for
        // the folder reached through the mapped drive, and a folder it can't list is taken less.
        if (PlanRemoval(error, folder) == RemoveWholeFolder)
            EXPECT_FALSE(OthersMayReplace(stored.Get("c:\\zarvo"), kPathRights));
    } else if (!FolderExists("x:\\quorbel")) {
        EXPECT_EQ(BoxTexts(run.boxes), std::vector<std::string>{kFolderDepth});
        EXPECT_EQ(stored.Get("c:\\zarvo"), kBelowTheRoot) << "refused before anything was made";
    } else {
        // This Wine may tell another volume for the same folder reached through the mapped drive:
        // the run can't then look into the folder it made, and refuses it before the record stands
        // (no record names it, the path is as it was), or a copy refuses it once the record names
        // it (the record stands, and the path to the folder stays closed for the removal that
        // finishes).
        EXPECT_EQ(BoxTexts(run.boxes), std::vector<std::string>{kFolderDepth});
        if (ReadFileBytes(kRecord) == "x:\\quorbel\r")
            EXPECT_FALSE(OthersMayReplace(stored.Get("c:\\zarvo"), kPathRights)) << stored.Get("c:\\zarvo");
        else
            EXPECT_EQ(stored.Get("c:\\zarvo"), kBelowTheRoot) << "put back as it was";
    }
}

namespace {

// The known folders as the system names them, but Public, which the test names.
KnownFolderPathFn gRealKnownFolders;
HRESULT WINAPI PublicInZarvo(REFKNOWNFOLDERID id, DWORD flags, HANDLE token, PWSTR* path) {
    if (!IsEqualGUID(id, FOLDERID_Public)) return gRealKnownFolders(id, flags, token, path);
    const wchar_t folder[] = L"c:\\zarvo\\public";
    *path = static_cast<PWSTR>(CoTaskMemAlloc(sizeof folder));
    lstrcpyW(*path, folder);
    return S_OK;
}

}  // namespace

// A folder that is not the product's alone (a drive's root, a known folder) is never taken over,
// even empty: when anyone may change it, an elevated install refuses it. This Wine shows every
// root and known folder as trusted, so their access lists are Windows' here (StoredAccess).
TEST_F(Install, ARootOrAKnownFolderThatAnyoneMayChangeIsRefused) {
    const std::string openToAll = "O:BAD:(A;OICI;FA;;;WD)";
    const struct {
        const char* what;
        const char* tail;
        const char* folder;
    } cases[] = {
        {"a drive's root", "t:", "t:\\"},
        {"a known folder", "c:\\zarvo\\public", "c:\\zarvo\\public"},
    };
    gRealKnownFolders = KnownFolderQuery;
    KnownFolderQuery = PublicInZarvo;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartAgain();
        MakeFolders("c:\\zarvo\\public");
        ASSERT_TRUE(FolderEntries(c.folder).empty()) << "the precondition: nothing in it";
        StoredAccess stored;
        ASSERT_TRUE(stored.Set(c.folder, openToAll));
        SetTail(c.tail);
        ElevationQuery = Elevated;
        Outcome run = PressOk();
        ElevationQuery = realElevation;
        EXPECT_EQ(BoxTexts(run.boxes), std::vector<std::string>{kFolderDepth});
        EXPECT_EQ(stored.Get(c.folder), openToAll) << "its permissions as they were";
        EXPECT_TRUE(FolderEntries(c.folder).empty()) << "nothing installed";
        EXPECT_FALSE(FileExists(kRecord));
    }
    KnownFolderQuery = gRealKnownFolders;
}

namespace {

// Someone who makes a second name for the copy while it is still under its fresh name, in a
// folder of their own: the copy would then be written where they can read it.
bool gLinked = false;
void LinkTheFreshCopy() {
    if (gLinked) return;
    WIN32_FIND_DATAA entry;
    HANDLE found = FindFirstFileA(QB_FRESH_COPIES, &entry);
    if (found == INVALID_HANDLE_VALUE) return;
    FindClose(found);
    gLinked = true;
    CreateHardLinkA("c:\\zarvo\\elsewhere\\copy.bin", (std::string("c:\\zarvo\\quorbel\\") + entry.cFileName).c_str(),
                    nullptr);
}

// Where a handle's file really is: elsewhere, for the copy under its fresh name.
DWORD(WINAPI* gRealFinalPath)(HANDLE, LPWSTR, DWORD, DWORD);
DWORD WINAPI FreshCopyElsewhere(HANDLE file, LPWSTR path, DWORD size, DWORD flags) {
    DWORD n = gRealFinalPath(file, path, size, flags);
    if (n == 0 || n >= size || !wcsstr(path, L"\\~qb")) return n;
    const wchar_t elsewhere[] = L"\\\\?\\C:\\zarvo\\elsewhere\\copy.bin";
    if (size <= ARRAYSIZE(elsewhere)) return ARRAYSIZE(elsewhere);
    lstrcpyW(path, elsewhere);
    return ARRAYSIZE(elsewhere) - 1;
}

}  // namespace

// A copy is renamed over the product's name only while it has one name and lies directly in the
// install folder: one with a second name elsewhere, or one whose final path is elsewhere, is
// never written to and never put in place, and the install ends as when the folder is missing.
TEST_F(Install, ACopyIsPutInPlaceOnlyWhileItHasOneNameAndLiesInTheFolder) {
    const struct {
        const char* what;
        bool link;  // else its final path is elsewhere
    } cases[] = {{"a second name made for it", true}, {"its final path elsewhere", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartAgain();
        MakeFolders("c:\\zarvo\\elsewhere");
        gLinked = false;
        gRealFinalPath = FinalPathQuery;
        if (c.link) AfterSystemCall = LinkTheFreshCopy;
        else FinalPathQuery = FreshCopyElsewhere;
        Outcome run = PressOk();
        AfterSystemCall = nullptr;
        FinalPathQuery = gRealFinalPath;
        EXPECT_EQ(BoxTexts(run.boxes), std::vector<std::string>{kFolderDepth});
        if (c.link) {
            EXPECT_TRUE(gLinked);
            EXPECT_EQ(ReadFileBytes("c:\\zarvo\\elsewhere\\copy.bin"), "") << "nothing written through the other name";
        }
        EXPECT_TRUE(FolderEntries(kInstalled).empty()) << "nothing put in place";
        EXPECT_EQ(FolderEntries(kStaging), Names(0, 5));
    }
}

// While the run works, the session's end waits: the dialog refuses it, giving its progress as the
// reason. Before its box the run has let go of its files and of the session: the refusal and the
// reason are withdrawn, while the dialog stays the work's until the box is answered.
TEST_F(Install, TheSessionEndWaitsForTheRunWithItsProgressAsTheReason) {
    ShutdownReasonRecorder reasons;
    LRESULT duringTheCopies = -1, atTheBox = -1;
    bool theWorksAtTheBox = false;
    HWND dialog = nullptr;
    Outcome run = PressOk(
        [&](HWND d) {
            dialog = d;
            When("qb.exe", [&] { duringTheCopies = AnswerToLogOff(dialog); })(d);
        },
        [&](HWND d) {
            atTheBox = AnswerToLogOff(d);
            theWorksAtTheBox = WorkDialog == d;
        });
    EXPECT_EQ(BoxTexts(run.boxes), std::vector<std::string>{kSuccess});
    EXPECT_EQ(duringTheCopies, FALSE);
    EXPECT_NE(atTheBox, FALSE);
    EXPECT_TRUE(theWorksAtTheBox);
    EXPECT_EQ(WorkDialog, nullptr);
    std::vector<std::string> expected = Progress({"begin copying..."}, kDefaultProgress);
    expected.push_back("(withdrawn)");
    EXPECT_EQ(reasons.Of(dialog), expected);
    ExpectInstalled(kInstalled);
}
