// The path to the product, through the real executable: whoever may rename a level above the
// install folder could put their own program where the product goes, or someone else's folder
// where the removal sweeps; a folder found there is taken over only when it is the product's
// alone; a staged file is copied only when it is no second name of a file elsewhere. Wine runs
// the installer elevated, and keeps access lists as Linux modes: a folder anyone may write is one
// anyone may rename here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/welcome_dialog.h"
#include "install/install_status_dialog.h"
#include "support/driver.h"
#include "support/sandbox.h"
#include "support/staged_run.h"
#include "uninstall/uninstaller_dialog.h"

namespace {

const char kRecord[] = "c:\\quorbelregistry.dat";
const char kFolder[] = "c:\\zarvo\\quorbel";
const char* const kTestBuild = QB_TEST_BUILD_EXE;  // its pacing takes no time
const char kOpenToAll[] = "D:(A;OICI;FA;;;WD)";
const char kInstalled[] = "Program Installation Successful!";
const char kFolderDepth[] = "Error: Folder Depth Request too Great.  Ending.";
const char kRemoved[] = "Uninstallation Successful!";

class PathRun : public StagedProductRun {
protected:
    // Installs with the staged installer as a person would, answering every box: their texts.
    std::vector<std::string> Install(size_t boxes = 1) {
        std::vector<std::string> texts;
        Installer run;
        if (!StartInstaller(run)) return {"not started"};
        HWND welcome = WaitForWindow(run, "ZARVO Systems Installer v1.00");
        if (!welcome) return {"no welcome dialog"};
        PostClick(welcome, kContinueButton);
        HWND status = WaitForWindow(run, "Installing Product on your Machine now");
        if (!status) return {"no status dialog"};
        PostClick(status, kInstallButton);
        HWND last = 0;
        while (texts.size() < boxes) {
            MessageBoxSeen seen = WaitForMessageBox(run, kPatienceMs, last);
            if (!seen.box) break;
            texts.push_back(seen.text);
            AnswerMessageBox(seen.box);
            last = seen.box;
        }
        EXPECT_EQ(WaitForExit(run), 0u);
        return texts;
    }

    // Removes with the test build from the staging folder as a person would: its box's text.
    std::string Remove() { return RemoveWith(kTestBuild); }

    // Nothing made: no folder, no record, nothing copied out of the staging folder.
    void ExpectNothingMade() {
        EXPECT_FALSE(FileExists(kRecord));
        EXPECT_FALSE(FileExists(std::string(kFolder) + "\\qb.exe"));
        EXPECT_EQ(FolderEntries(kStaging).size(), 5u) << "nothing copied or deleted";
    }
};

}  // namespace

// On Windows every folder made directly under C:\ lets Authenticated Users rename it. After an
// elevated install says it succeeded, no one but the owner, Administrators and SYSTEM may
// rename or replace the install folder through any level of its path; or else the install is
// refused with nothing made. Here the level can't be closed to others and still let them write
// (a Linux mode can't say so), so the install refuses and the level keeps its permissions.
TEST_F(PathRun, ALevelAboveTheFolderThatAnyoneMayChangeIsClosedToThemOrTheInstallRefused) {
    SetDaclText("c:\\zarvo", kOpenToAll);
    const std::string before = DaclText("c:\\zarvo");
    ASSERT_FALSE(OnlyOwnerAndAdministratorsMay("c:\\zarvo", DELETE)) << "the precondition: anyone may rename it";
    const std::vector<std::string> boxes = Install();
    ASSERT_EQ(boxes.size(), 1u);
    if (boxes[0] == kInstalled) {
        EXPECT_TRUE(OnlyOwnerAndAdministratorsMay("c:\\", FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER));
        for (const char* level : {"c:\\zarvo", kFolder})
            EXPECT_TRUE(OnlyOwnerAndAdministratorsMay(level, DELETE | FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER))
                << level;
    } else {
        EXPECT_EQ(boxes[0], kFolderDepth);
        ExpectNothingMade();
        EXPECT_FALSE(FolderExists(kFolder));
        EXPECT_EQ(DaclText("c:\\zarvo"), before) << "its permissions as they were";
    }
}

// Whoever may rename a level above the folder moves the installed folder away and puts another
// in its place, one that no one else may change, with its owner's files: the removal takes the
// product's files from it by name, and nothing of its owner's.
TEST_F(PathRun, AFolderPutInTheProductsPlaceThroughAnOpenLevelKeepsItsOwnersFiles) {
    ASSERT_EQ(Install(), std::vector<std::string>{kInstalled});
    SetDaclText("c:\\zarvo", kOpenToAll);
    ASSERT_TRUE(MoveFileA(kFolder, "c:\\zarvo\\moved"));
    CanarySet canaries;
    canaries.Plant(std::string(kFolder) + "\\letter.txt");
    canaries.Plant(std::string(kFolder) + "\\photo.jpg", FILE_ATTRIBUTE_READONLY);
    canaries.Plant(std::string(kFolder) + "\\notes\\todo.txt");
    ASSERT_TRUE(OnlyOwnerAndAdministratorsMayChange(kFolder)) << "the precondition: the other folder is its owner's";

    EXPECT_EQ(Remove(), kRemoved) << "no product file is in the folder the record names";
    canaries.ExpectIntact();
    EXPECT_EQ(FolderEntries(kFolder), (std::vector<std::string>{"letter.txt", "notes", "photo.jpg"}));
    EXPECT_EQ(FolderEntries("c:\\zarvo\\moved").size(), 5u) << "what was moved away is not the removal's to find";
    SetFileAttributesA((std::string(kFolder) + "\\photo.jpg").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A folder found there that anyone may change, holding another user's file: the elevated install
// refuses it before anything is made (taken over, it would be swept whole by a removal), and it
// keeps its permissions; a removal then finds nothing recorded. An empty one whose install fails
// on its record (another program holds it) keeps its permissions too: it is taken over only
// once the record names it.
TEST_F(PathRun, AFoundFolderIsTakenOverOnlyWhenItIsTheProductsAlone) {
    MakeFolders(kFolder);
    CanarySet canaries;
    canaries.Plant(std::string(kFolder) + "\\letter.txt");
    SetDaclText(kFolder, kOpenToAll);
    const std::string before = DaclText(kFolder);
    EXPECT_EQ(Install(), std::vector<std::string>{kFolderDepth});
    ExpectNothingMade();
    EXPECT_EQ(DaclText(kFolder), before);
    EXPECT_EQ(Remove(), kRemoved);
    canaries.ExpectIntact();
    EXPECT_EQ(FolderEntries(kFolder), std::vector<std::string>{"letter.txt"});

    RemoveTree(std::string(kFolder) + "\\letter.txt");
    WriteFileBytes(kRecord, "");
    HANDLE holder = CreateFileA(kRecord, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Install(), std::vector<std::string>{"Error 1000  52: please call 80-71ZARVO for tech support"});
    CloseHandle(holder);
    EXPECT_EQ(DaclText(kFolder), before);
    EXPECT_TRUE(FolderEntries(kFolder).empty());
}

// A staged name that is a second name of a file elsewhere (one only administrators may read,
// say) is no staged file: the install ends as when a staged file is missing, and nothing of that
// file reaches the install folder, where every user may read it.
TEST_F(PathRun, AStagedFileThatIsASecondNameOfAFileElsewhereIsNotCopied) {
    const std::string secret = "c:\\zarvo\\secret\\payroll.txt";
    const std::vector<std::string> failure = {
        "some problem was encountered... The files may be damaged or incomplete.  Call 800-71ZARVO now.",
        "error: call 800-71ZARVO for FREE tech support on this issue"};
    for (const char* name : {"qb.exe", "QBmanual100.txt"}) {
        SCOPED_TRACE(name);
        ResetSandbox();
        StageProduct();
        CanarySet canaries;
        canaries.Plant(secret);
        const std::string staged = std::string(kStaging) + "\\" + name;
        RemoveTree(staged);
        ASSERT_TRUE(CreateHardLinkA(staged.c_str(), secret.c_str(), nullptr));
        EXPECT_EQ(Install(failure.size()), failure);
        canaries.ExpectIntact();
        EXPECT_FALSE(FileExists(std::string(kFolder) + "\\" + name));
        for (const std::string& file : FolderEntries(kFolder))
            EXPECT_NE(ReadFileBytes(std::string(kFolder) + "\\" + file), ReadFileBytes(secret)) << file;
        EXPECT_EQ(ReadFileBytes(staged), ReadFileBytes(secret)) << "the staged name stays as it was";
    }
}
