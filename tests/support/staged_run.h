// Where every run of the real executable starts: a clean machine with the product staged in
// c:\zarvo\temp. The machine is cleaned again after the test.
#pragma once
#include <gtest/gtest.h>

#include "app/welcome_dialog.h"
#include "install/install_status_dialog.h"
#include "uninstall/uninstaller_dialog.h"
#include "support/driver.h"
#include "support/sandbox.h"

#include <string>

class StagedProductRun : public ::testing::Test {
protected:
    void SetUp() override {
        EnterSandboxDrive();
        ResetSandbox();
        StageProduct();
    }
    void TearDown() override { ResetSandbox(); }

    // The product as an installation leaves it in `folder`, made by hand: the four sample files,
    // the program (the built product, or `exe`: the test build) and the record naming the folder.
    void InstalledByHand(const std::string& folder = "c:\\zarvo\\quorbel", const char* exe = QB_PRODUCT_EXE) {
        MakeFolders(folder);
        for (int i = 0; i < 4; ++i)
            WriteFileBytes(folder + "\\" + kProductFiles[i], SampleBytes(kProductFiles[i]));
        ASSERT_TRUE(CopyFileA(exe, (folder + "\\QBinstaller100.exe").c_str(), FALSE));
        WriteFileBytes("c:\\quorbelregistry.dat", folder + "\r");
    }

    // Installs as a person would, with the staged installer and the command-line tail:
    // "Yes, let's Continue!", "OK", the one box (the success box unless another is expected)
    // answered, the run ended with code 0.
    void InstallThroughTheDialogs(const std::string& tail = "",
                                  const std::string& box = "Program Installation Successful!") {
        InstallThroughTheDialogs(Wide(tail), box);
    }
    void InstallThroughTheDialogs(const std::wstring& tail,
                                  const std::string& box = "Program Installation Successful!") {
        Installer run;
        ASSERT_TRUE(StartInstaller(run, tail));
        HWND welcome = WaitForWindow(run, "ZARVO Systems Installer v1.00");
        ASSERT_TRUE(welcome);
        PostClick(welcome, kContinueButton);
        HWND status = WaitForWindow(run, "Installing Product on your Machine now");
        ASSERT_TRUE(status);
        PostClick(status, kInstallButton);
        MessageBoxSeen seen = WaitForMessageBox(run);
        ASSERT_TRUE(seen.box);
        ASSERT_EQ(seen.text, box);
        AnswerMessageBox(seen.box);
        ASSERT_EQ(WaitForExit(run), 0u);
    }

    // Removes as a person would with the installer `exe` started from the staging folder:
    // "Remove/Uninstall Program and All of Its Components", "OK, Destroy Now", the box answered;
    // returns the box's text, the run ended with code 0.
    std::string RemoveWith(const std::string& exe) {
        Installer run;
        if (!StartInstaller(run, "", kStaging, exe)) return "not started";
        HWND welcome = WaitForWindow(run, "ZARVO Systems Installer v1.00");
        if (!welcome) return "no welcome dialog";
        PostClick(welcome, kRemoveButton);
        HWND uninstaller = WaitForWindow(run, "Quorbel v1.00 Program Uninstaller");
        if (!uninstaller) return "no uninstaller dialog";
        PostClick(uninstaller, kDestroyButton);
        MessageBoxSeen box = WaitForMessageBox(run);
        if (box.box) AnswerMessageBox(box.box);
        EXPECT_EQ(WaitForExit(run), 0u);
        return box.box ? box.text : "no box";
    }
};
