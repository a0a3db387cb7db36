// Every kind of folder an install may be given, judged once for the install and the removal:
// what the install does with it, and what a removal of the record it leaves then takes. A
// removal empties only a folder that held nothing but the product's when the product came into
// it: the user's own files come through byte for byte.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "install/install_fixture.h"
#include "support/stored_access.h"
#include "uninstall/removal_fixture.h"
#include "uninstall/removal_scope.h"

using namespace install_run;

namespace {

const char kOpenToAll[] = "D:(A;OICI;FA;;;WD)";
const char kKnownFolder[] = "c:\\ProgramData";

// A folder's entries, each with its bytes (a folder: "/").
std::vector<std::string> Contents(const std::string& folder) {
    std::vector<std::string> contents;
    for (const std::string& name : FolderEntries(folder)) {
        const std::string path = folder + "\\" + name;
        contents.push_back(name + (FolderExists(path) ? "/" : "=" + ReadFileBytes(path)));
    }
    return contents;
}

void PutOlderProductFiles(const std::string& folder) {
    MakeFolders(folder);
    for (const char* name : kProductFiles) WriteFileBytes(folder + "\\" + name, std::string("an older ") + name);
}

// The removal's judgement of the record as it stands.
FolderJudgement RemovalJudgement() {
    ErrorState error = {};
    Removal removal;
    JudgeRemoval(error, removal, false);
    ReleaseRemoval(removal);
    return removal.judgement;
}

const char* JudgementName(FolderJudgement judgement) {
    switch (judgement) {
    case kNoUsableFolder: return "no usable folder";
    case kCannotJudge: return "can't judge";
    case kProductFilesOnly: return "the product's files only";
    case kProductFilesThenFolder: return "the product's files, then the folder when empty";
    case kWholeFolder: return "the whole folder";
    }
    return "?";
}

class FolderKinds : public Install {};

}  // namespace

TEST_F(FolderKinds, WhatTheInstallDoesAndWhatTheRemovalThenTakes) {
    const std::string folder = kInstalled;
    const std::string notes = folder + "\\notes.txt";
    // What each row puts on the disk before the install: the folder, what it holds, who may
    // change it and the levels above it, a record; `canaries` are the user's own files.
    struct Disk {
        StoredAccess& stored;
        CanarySet& canaries;
    };
    const struct {
        const char* kind;
        bool elevated;
        std::function<void(Disk&)> prepare;
        const char* box;          // the install's outcome
        FolderJudgement removal;  // what a removal then takes
        const char* tail;
    } rows[] = {
        {"made by this install", true, [](Disk&) {}, kSuccess, kWholeFolder, ""},
        {"found empty", true, [&](Disk&) { MakeFolders(folder); }, kSuccess, kWholeFolder, ""},
        {"found with only the product's files", true, [&](Disk&) { PutOlderProductFiles(folder); }, kSuccess,
         kWholeFolder, ""},
        {"found with the user's own file", true, [&](Disk& d) { d.canaries.Plant(notes); }, kFolderDepth,
         kNoUsableFolder, ""},
        {"found with the user's own file, not elevated", false, [&](Disk& d) { d.canaries.Plant(notes); },
         kFolderDepth, kNoUsableFolder, ""},
        {"found with a folder in it", true, [&](Disk&) { MakeFolders(folder + "\\docs"); }, kFolderDepth,
         kNoUsableFolder, ""},
        {"named by the record, with a file the product left", true,
         [&](Disk&) {
             PutOlderProductFiles(folder);
             WriteFileBytes(folder + "\\qb.ini", "the product's settings");
             WriteFileBytes(kRecord, folder + "\r");
         },
         kSuccess, kWholeFolder, ""},
        {"named by the record in another spelling, not elevated", false,
         [&](Disk&) {
             PutOlderProductFiles(folder);
             WriteFileBytes(folder + "\\qb.ini", "the product's settings");
             WriteFileBytes(kRecord, "C:/ZARVO/QUORBEL/\r");
         },
         kSuccess, kWholeFolder, ""},
        // The record names a folder by its text alone: one made again by hand since the product's
        // was deleted (or reached through a drive letter mapped elsewhere since) holds nothing of
        // the product's, and is not known to be the one the product came into.
        {"named by the record, holding none of the product's files", true,
         [&](Disk& d) {
             d.canaries.Plant(notes);
             WriteFileBytes(kRecord, folder + "\r");
         },
         kFolderDepth, kProductFilesThenFolder, ""},
        {"named by a record that others may change", true,
         [&](Disk& d) {
             d.canaries.Plant(notes);
             WriteFileBytes(kRecord, folder + "\r");
             SetDaclText(kRecord, "D:(A;;FA;;;WD)");
         },
         kFolderDepth, kProductFilesThenFolder, ""},
        {"open to others, with only the product's files", true,
         [&](Disk&) {
             PutOlderProductFiles(folder);
             SetDaclText(folder, kOpenToAll);
         },
         kSuccess, kWholeFolder, ""},
        {"open to others, with only the product's files, not elevated", false,
         [&](Disk&) {
             PutOlderProductFiles(folder);
             SetDaclText(folder, kOpenToAll);
         },
         kSuccess, kProductFilesThenFolder, ""},
        {"open to others, with another user's file", true,
         [&](Disk& d) {
             d.canaries.Plant(notes);
             SetDaclText(folder, kOpenToAll);
         },
         kFolderDepth, kNoUsableFolder, ""},
        // A folder that tells case apart (a case-sensitive folder, a share of one) may hold two
        // files whose names Windows takes for one: a copy replaces one of them, never both.
        {"open to others, with the product's file and another user's named alike but for case", true,
         [&](Disk& d) {
             PutOlderProductFiles(folder);
             d.canaries.Plant(folder + "\\theirs");
             MakeCaseTwin(folder, "theirs", "QB.EXE");
             d.canaries.files.back().path = folder + "\\QB.EXE";
             RemoveTree(folder + "\\theirs");
             SetDaclText(folder, kOpenToAll);
         },
         kFolderDepth, kNoUsableFolder, ""},
        {"below a level others may rename, with only the product's files", true,
         [&](Disk& d) {
             PutOlderProductFiles(folder);
             ASSERT_TRUE(d.stored.Set("c:\\", kWindowsRoot));
             ASSERT_TRUE(d.stored.Set("c:\\zarvo", kBelowTheRoot));
         },
         kSuccess, kWholeFolder, ""},
        {"below a level others may rename, with only the product's files, not elevated", false,
         [&](Disk& d) {
             PutOlderProductFiles(folder);
             ASSERT_TRUE(d.stored.Set("c:\\", kWindowsRoot));
             ASSERT_TRUE(d.stored.Set("c:\\zarvo", kBelowTheRoot));
         },
         kSuccess, kProductFilesThenFolder, ""},
        {"below a level others may rename, with the user's own file", true,
         [&](Disk& d) {
             d.canaries.Plant(notes);
             ASSERT_TRUE(d.stored.Set("c:\\", kWindowsRoot));
             ASSERT_TRUE(d.stored.Set("c:\\zarvo", kBelowTheRoot));
         },
         kFolderDepth, kNoUsableFolder, ""},
        {"a known folder, with others' files", true,
         [&](Disk& d) { d.canaries.Plant(std::string(kKnownFolder) + "\\notes.txt"); }, kSuccess, kProductFilesOnly,
         kKnownFolder},
        {"owned by another user, open to others, with only the product's files", true,
         [&](Disk& d) {
             PutOlderProductFiles(folder);
             SetDaclText(folder, kOpenToAll);  // this Wine then lets it be opened to be changed
             ASSERT_TRUE(d.stored.Set(folder, std::string("O:") + kOtherUser + kOpenToAll));
         },
         kFolderDepth, kNoUsableFolder, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        StartAgain();
        SetTail(row.tail);
        const std::string installed = *row.tail ? row.tail : kInstalled;
        StoredAccess stored;
        CanarySet canaries;
        canaries.Plant("c:\\zarvo\\beside.txt");
        Disk disk = {stored, canaries};
        row.prepare(disk);
        if (HasFatalFailure()) return;
        const std::vector<std::string> before = Contents(installed);
        const std::string record = ReadFileBytes(kRecord), access = DaclText(installed), storedAccess = stored.Get(installed);

        ElevationQuery = row.elevated ? Elevated : NotElevated;
        Outcome run = PressOk();
        ElevationQuery = realElevation;
        EXPECT_EQ(BoxTexts(run.boxes), std::vector<std::string>{row.box});
        if (std::string(row.box) == kSuccess) {
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(ReadFileBytes(installed + "\\" + kProductFiles[i]), ProductBytes(i)) << kProductFiles[i];
            EXPECT_EQ(ReadFileBytes(kRecord).substr(0, installed.size() + 1), installed + "\r") << "the record names it";
        } else {
            EXPECT_EQ(Contents(installed), before) << "nothing made, copied or deleted there";
            EXPECT_EQ(DaclText(installed), access) << "its permissions as they were";
            EXPECT_EQ(stored.Get(installed), storedAccess);
            EXPECT_EQ(ReadFileBytes(kRecord), record) << "the record as it was";
            EXPECT_EQ(FolderEntries(kStaging), Names(0, 5)) << "nothing copied or deleted";
        }

        EXPECT_STREQ(JudgementName(RemovalJudgement()), JudgementName(row.removal));
        NewRunState();  // the removal is a run of its own
        const bool there = FolderExists(installed);
        removal::RemovalRun removed = removal::RunRemoval();
        EXPECT_EQ(BoxTexts(removed.boxes), std::vector<std::string>{removal::kSuccess});
        canaries.ExpectIntact();
        bool userFilesInside = false;
        for (const auto& canary : canaries.files)
            if (canary.path.compare(0, installed.size() + 1, installed + "\\") == 0) userFilesInside = true;
        const bool folderGoes = row.removal == kWholeFolder || (row.removal == kProductFilesThenFolder && !userFilesInside);
        EXPECT_EQ(FolderExists(installed), there && !folderGoes);
        if (row.removal >= kProductFilesOnly)
            for (const char* name : kProductFiles) EXPECT_FALSE(FileExists(installed + "\\" + name)) << name;
        if (*row.tail)
            for (const auto& canary : canaries.files) RemoveTree(canary.path);
    }
}
