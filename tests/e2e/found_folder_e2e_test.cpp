// A folder found where the product goes, through the real executable started as a separate
// process and driven as a person would: the install uses it only when it is the product's own,
// and a removal afterwards takes only what the product put there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/driver.h"
#include "support/sandbox.h"
#include "support/staged_run.h"

namespace {

const char kRecord[] = "c:\\quorbelregistry.dat";
const char kFolder[] = "c:\\zarvo\\quorbel";
const char kStagedInstaller[] = "c:\\zarvo\\temp\\QBinstaller100.exe";
const char kInstalled[] = "Program Installation Successful!";
const char kFolderDepth[] = "Error: Folder Depth Request too Great.  Ending.";
const char kRemoved[] = "Uninstallation Successful!";

class FoundFolderRun : public StagedProductRun {
protected:
    void TearDown() override {
        StagedProductRun::TearDown();
        RemoveTree("c:\\tools");
    }
    void ExpectProductIn(const std::string& folder) {
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(ReadFileBytes(folder + "\\" + kProductFiles[i]), SampleBytes(kProductFiles[i])) << kProductFiles[i];
        EXPECT_EQ(ReadFileBytes(folder + "\\QBinstaller100.exe"), ReadFileBytes(QB_PRODUCT_EXE));
    }
};

}  // namespace

// A folder of the user's own, made beforehand where the product goes (the default folder, or one
// named on the command line), holding their files: the install refuses it with nothing made or
// changed, and a removal afterwards leaves every file of theirs as it was.
TEST_F(FoundFolderRun, AFolderOfTheUsersOwnIsRefusedAndItsFilesComeThroughARemoval) {
    const struct {
        const char* what;
        const char* tail;
        const char* folder;
    } cases[] = {
        {"the default folder", "", kFolder},
        {"a folder named on the command line", "c:\\tools", "c:\\tools"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = c.folder;
        CanarySet canaries;
        canaries.Plant(folder + "\\notes.txt");
        canaries.Plant(folder + "\\qb.exe", FILE_ATTRIBUTE_READONLY);  // a program of theirs, by chance so named
        canaries.Plant(folder + "\\bin\\tool.cfg");
        canaries.Plant("c:\\zarvo\\beside.txt");
        InstallThroughTheDialogs(c.tail, kFolderDepth);
        if (HasFatalFailure()) return;
        EXPECT_FALSE(FileExists(kRecord)) << "no record";
        EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"bin", "notes.txt", "qb.exe"})) << "nothing made";
        EXPECT_EQ(FolderEntries(kStaging).size(), 5u) << "nothing copied or deleted";

        EXPECT_EQ(RemoveWith(kStagedInstaller), kRemoved);
        canaries.ExpectIntact();
        EXPECT_EQ(FolderEntries(folder), (std::vector<std::string>{"bin", "notes.txt", "qb.exe"}));
        SetFileAttributesA((folder + "\\qb.exe").c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// A reinstall into the product's own folder, which the record names, holding a file the product
// left there: it goes on as before, and the removal takes that file with the product.
TEST_F(FoundFolderRun, AReinstallIntoTheProductsOwnFolderGoesOnAndTheRemovalTakesItsLeftovers) {
    CanarySet canaries;
    canaries.Plant("c:\\zarvo\\beside.txt");
    InstallThroughTheDialogs();
    if (HasFatalFailure()) return;
    WriteFileBytes(std::string(kFolder) + "\\qb.ini", "settings the product wrote");
    StageProduct();
    InstallThroughTheDialogs("", kInstalled);
    if (HasFatalFailure()) return;
    ExpectProductIn(kFolder);
    EXPECT_EQ(ReadFileBytes(std::string(kFolder) + "\\qb.ini"), "settings the product wrote");

    EXPECT_EQ(RemoveWith(kStagedInstaller), kRemoved);
    EXPECT_FALSE(FolderExists(kFolder));
    EXPECT_FALSE(FileExists(kRecord));
    canaries.ExpectIntact();
}

// A folder found open to everyone, holding an earlier install's file and another user's file
// under a product name, which their program holds open without sharing: the elevated install
// (this Wine runs every program elevated) would take the folder over, and the files found in it go
// first, all or none. Theirs can't, so none goes and the folder is refused with nothing made or
// changed: no folder the install protected holds their file. A removal afterwards finds no record
// and leaves both files as they are.
TEST_F(FoundFolderRun, AnotherUsersFileHeldOpenLeavesNoProtectedFolderHoldingIt) {
    const std::string theirs = std::string(kFolder) + "\\QBmanual100.doc";
    MakeFolders(kFolder);
    WriteFileBytes(std::string(kFolder) + "\\qb.exe", "an earlier install's");
    WriteFileBytes(theirs, "another user's program");
    SetDaclText(kFolder, "D:(A;OICI;FA;;;WD)");
    const std::string before = DaclText(kFolder);
    ASSERT_FALSE(OnlyOwnerAndAdministratorsMayChange(kFolder)) << "the precondition: everyone may change it";
    HANDLE held = CreateFileA(theirs.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    InstallThroughTheDialogs("", kFolderDepth);
    CloseHandle(held);
    if (HasFatalFailure()) return;
    EXPECT_EQ(DaclText(kFolder), before) << "its own permissions, with their file in it";
    EXPECT_EQ(ReadFileBytes(theirs), "another user's program");
    EXPECT_EQ(ReadFileBytes(std::string(kFolder) + "\\qb.exe"), "an earlier install's") << "all or none";
    EXPECT_FALSE(FileExists(kRecord)) << "no record";

    EXPECT_EQ(RemoveWith(kStagedInstaller), kRemoved);
    EXPECT_EQ(ReadFileBytes(theirs), "another user's program");
}

// A removal that may take only the product's files (here, the folder was opened to everyone
// after the install) takes the folder too once that leaves it empty; with someone's file in it,
// the folder stays with that file.
TEST_F(FoundFolderRun, ARemovalOfTheProductsFilesAloneLeavesNoEmptyFolder) {
    for (bool othersFile : {false, true}) {
        SCOPED_TRACE(othersFile ? "with someone's file in it" : "with nothing else in it");
        ResetSandbox();
        StageProduct();
        InstallThroughTheDialogs();
        if (HasFatalFailure()) return;
        SetDaclText(kFolder, "D:(A;OICI;FA;;;WD)");
        CanarySet canaries;
        if (othersFile) canaries.Plant(std::string(kFolder) + "\\theirs.txt");
        EXPECT_EQ(RemoveWith(kStagedInstaller), kRemoved);
        canaries.ExpectIntact();
        EXPECT_EQ(FolderExists(kFolder), othersFile);
        EXPECT_TRUE(FolderExists("c:\\zarvo"));
        EXPECT_FALSE(FileExists(kRecord));
        for (const char* name : kProductFiles) EXPECT_FALSE(FileExists(std::string(kFolder) + "\\" + name)) << name;
    }
}

// The product's folder deleted by hand after an install, its record left, and a folder of the
// same name made again with the user's own files: the record names that folder by its text
// alone, yet nothing of the product's lies in it. A reinstall refuses it with nothing made or
// changed, and a removal takes none of the user's files, nor the folder they keep.
TEST_F(FoundFolderRun, AFolderMadeAgainWhereTheRecordPointsKeepsTheUsersFiles) {
    InstallThroughTheDialogs();
    if (HasFatalFailure()) return;
    RemoveTree(kFolder);
    CanarySet canaries;
    canaries.Plant(std::string(kFolder) + "\\notes.txt");
    canaries.Plant(std::string(kFolder) + "\\report.doc", FILE_ATTRIBUTE_READONLY);
    canaries.Plant("c:\\zarvo\\beside.txt");
    StageProduct();

    InstallThroughTheDialogs("", kFolderDepth);
    if (HasFatalFailure()) return;
    EXPECT_EQ(FolderEntries(kFolder), (std::vector<std::string>{"notes.txt", "report.doc"})) << "nothing made";
    EXPECT_EQ(ReadFileBytes(kRecord), "c:\\zarvo\\quorbel\r") << "the record as it was";

    EXPECT_EQ(RemoveWith(kStagedInstaller), kRemoved);
    canaries.ExpectIntact();
    EXPECT_EQ(FolderEntries(kFolder), (std::vector<std::string>{"notes.txt", "report.doc"}));
    EXPECT_FALSE(FileExists(kRecord));
    SetFileAttributesA((std::string(kFolder) + "\\report.doc").c_str(), FILE_ATTRIBUTE_NORMAL);
}
