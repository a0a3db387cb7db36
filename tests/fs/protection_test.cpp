// The protection an elevated install asks for and the trust a removal gives, read back with
// the system's own security calls.
#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "fs/protection.h"
#include "fs_fixture.h"

namespace {

// Well-known SIDs in the text form SidText gives, so expected entries compare with what ReadDacl
// reads as plain strings.
const char kAdministrators[] = "S-1-5-32-544";
const char kSystem[] = "S-1-5-18";
const char kUsers[] = "S-1-5-32-545";
const char kTrustedInstaller[] = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
// A domain of the test's own: its Domain Users group and one of its users.
const char kDomainUsers[] = "S-1-5-21-1111111111-2222222222-3333333333-513";
const char kOtherUser[] = "S-1-5-21-1111111111-2222222222-3333333333-1104";

// Gives "?" when conversion fails, which then shows as a mismatch in a comparison rather than a
// crash; the text the system allocated is freed with LocalFree.
std::string SidText(PSID sid) {
    char* text = nullptr;
    if (!ConvertSidToStringSidA(sid, &text)) return "?";
    std::string s = text;
    LocalFree(text);
    return s;
}

std::string ThisUser() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return "?";
    // Room for TOKEN_USER plus the largest SID, so one GetTokenInformation call is enough.
    BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
    DWORD got = 0;
    BOOL read = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &got);
    // The token can be closed before converting because the SID points into buffer, not into the
    // token.
    CloseHandle(token);
    return read ? SidText(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid) : "?";
}

// One DACL entry as "type flags mask sid", flags and mask in hex.
std::string EntryText(const ACCESS_ALLOWED_ACE* entry) {
    char head[48];
    snprintf(head, sizeof head, "%u 0x%x 0x%lx ", entry->Header.AceType, entry->Header.AceFlags,
             static_cast<unsigned long>(entry->Mask));
    // The SID is stored from SidStart on inside the entry, so its address is the SID itself. Deny
    // entries have the same layout, so they print the same way with type 1.
    return head + SidText(const_cast<DWORD*>(&entry->SidStart));
}

// An allow entry as EntryText shows it.
std::string Allowed(BYTE flags, ACCESS_MASK mask, const char* sid) {
    char head[48];
    snprintf(head, sizeof head, "%u 0x%x 0x%lx ", ACCESS_ALLOWED_ACE_TYPE, flags, static_cast<unsigned long>(mask));
    return head + std::string(sid);
}

// present and not null with no entries is an empty DACL, which grants no one anything; present and
// null is a NULL DACL, which grants everyone everything; not present means no DACL at all.
// hasOwner stays true when the DACL can't be read, since ReadDacl returns early.
struct Dacl {
    bool present = false;
    bool null = false;
    bool isProtected = false;
    bool hasOwner = true;
    std::vector<std::string> entries;
};

Dacl ReadDacl(PSECURITY_DESCRIPTOR descriptor) {
    Dacl d;
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted)) return d;
    d.present = present != 0;
    // GetSecurityDescriptorDacl reports a NULL DACL as present with a null pointer.
    d.null = present && !acl;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    d.isProtected = (control & SE_DACL_PROTECTED) != 0;
    PSID owner = nullptr;
    GetSecurityDescriptorOwner(descriptor, &owner, &defaulted);
    d.hasOwner = owner != nullptr;
    // acl is null both without a DACL and with a NULL DACL, so no entries are read then.
    for (DWORD i = 0; acl && i < acl->AceCount; ++i) {
        void* entry = nullptr;
        if (GetAce(acl, i, &entry)) d.entries.push_back(EntryText(static_cast<ACCESS_ALLOWED_ACE*>(entry)));
    }
    return d;
}

// Null when the text does not parse, which callers assert on; a parsed descriptor is freed with
// LocalFree.
PSECURITY_DESCRIPTOR FromText(const std::string& sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr);
    return descriptor;
}

// original is taken when the fixture is made, before the test body swaps ElevationQuery, and
// TearDown puts it back so a stubbed query does not reach later tests.
class ElevationSeam : public ::testing::Test {
protected:
    void TearDown() override { ElevationQuery = original; }
    bool (*original)() = ElevationQuery;
};

// The FileServices fixture is reused for its sandbox paths.
class Protection : public FileServices {};

}  // namespace

TEST(ProtectionDescriptors, TheFolderAndTheRecordGetExactlyTheirEntriesProtected) {
    // The folder's entries carry object and container inherit so what is made inside gets them;
    // the record's carry no flags. Users get read and execute on the folder, built here from its
    // single rights, and generic read on the record.
    const BYTE inherited = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    const struct {
        const char* what;
        ProtectedObject object;
        std::vector<std::string> entries;
    } cases[] = {
        {"the install folder", kProtectedFolder,
         {Allowed(inherited, FILE_ALL_ACCESS, kAdministrators), Allowed(inherited, FILE_ALL_ACCESS, kSystem),
          Allowed(inherited, READ_CONTROL | SYNCHRONIZE | FILE_READ_DATA | FILE_READ_EA | FILE_EXECUTE |
                               FILE_READ_ATTRIBUTES, kUsers)}},
        {"the record", kProtectedRecord,
         {Allowed(0, FILE_ALL_ACCESS, kAdministrators), Allowed(0, FILE_ALL_ACCESS, kSystem),
          Allowed(0, FILE_GENERIC_READ, kUsers)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PSECURITY_DESCRIPTOR descriptor = NewProtection(c.object);
        ASSERT_TRUE(descriptor);
        EXPECT_TRUE(IsValidSecurityDescriptor(descriptor));
        Dacl dacl = ReadDacl(descriptor);
        EXPECT_TRUE(dacl.present);
        EXPECT_FALSE(dacl.null);
        EXPECT_TRUE(dacl.isProtected) << "nothing inherited from the folder above";
        EXPECT_FALSE(dacl.hasOwner) << "the creator's default owner applies";
        EXPECT_EQ(dacl.entries, c.entries);
        LocalFree(descriptor);
    }
}

TEST_F(ElevationSeam, TheCreationDescriptorFollowsElevation) {
    EXPECT_TRUE(RunsElevated()) << "this Wine's processes run elevated";
    // A lambda without captures converts to the plain function pointer ElevationQuery holds.
    ElevationQuery = [] { return false; };
    EXPECT_FALSE(RunsElevated());
    // Not elevated, no descriptor is given for either object.
    EXPECT_EQ(ProtectionForCreation(kProtectedFolder), nullptr);
    EXPECT_EQ(ProtectionForCreation(kProtectedRecord), nullptr);
    ElevationQuery = [] { return true; };
    for (ProtectedObject object : {kProtectedFolder, kProtectedRecord}) {
        PSECURITY_DESCRIPTOR given = ProtectionForCreation(object);
        PSECURITY_DESCRIPTOR expected = NewProtection(object);
        ASSERT_TRUE(given && expected);
        // Only the entries are compared; elevated, the descriptor given matches NewProtection's.
        EXPECT_EQ(ReadDacl(given).entries, ReadDacl(expected).entries);
        LocalFree(given);
        LocalFree(expected);
    }
}

TEST(TrustRule, OnlyAdministratorsSystemTrustedInstallerAndThisUserMayChangeATrustedObject) {
    const std::string me = ThisUser();
    ASSERT_NE(me, "?");
    const std::string other = kOtherUser, domainUsers = kDomainUsers, installer = kTrustedInstaller;
    // The text forms of what NewProtection makes: P protects the DACL, OICI is object and
    // container inherit, and 0x1200a9 is the read-and-execute mask Users get on the folder.
    const std::string folderDacl = "D:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";
    const std::string recordDacl = "D:P(A;;FA;;;BA)(A;;FA;;;SY)(A;;FR;;;BU)";
    // Administrators as owner and SYSTEM with full control are both trusted, so in each case built
    // on base only the appended entry decides.
    const std::string base = "O:BAD:(A;;FA;;;SY)";  // then one more entry
    // The cases run in groups: descriptors the code makes or this Wine reports, single rights that
    // make an object untrusted, entries that leave it trusted, then owners and a missing DACL. An
    // entry only inherited by what is made inside (IO) counts for nothing here, and a denial alone
    // takes nothing from trust.
    const struct {
        const char* what;
        std::string sddl;
        bool trusted;
    } cases[] = {
        {"the install folder's descriptor, made by Administrators", "O:BA" + folderDacl, true},
        {"the install folder's descriptor, made by this user", "O:" + me + folderDacl, true},
        {"the record's descriptor, made by Administrators", "O:BA" + recordDacl, true},
        {"the record's descriptor, made by this user", "O:" + me + recordDacl, true},
        {"this Wine's report of the program's own folder",
         "O:" + me + "D:(A;OICI;FA;;;SY)(A;OICI;FA;;;" + me + ")(A;OICI;0x1200a9;;;WD)", true},
        {"this Wine's report of a file anyone may write",
         "O:" + me + "D:(A;;FA;;;SY)(A;;FA;;;" + me + ")(A;;0x1301ff;;;WD)", false},
        {"this Wine's report of another Linux user's file", "O:AND:(A;;FA;;;SY)(A;;FA;;;AN)(A;;0x1200a9;;;WD)", false},

        {"Everyone: full control", base + "(A;;FA;;;WD)", false},
        {"Authenticated Users: write data", base + "(A;;0x2;;;AU)", false},
        {"Users: append data", base + "(A;;0x4;;;BU)", false},
        {"Interactive: delete", base + "(A;;SD;;;IU)", false},
        {"Guests: write DAC", base + "(A;;0x40000;;;BG)", false},
        {"Domain Users: write owner", base + "(A;;0x80000;;;" + domainUsers + ")", false},
        {"another user: generic write", base + "(A;;GW;;;" + other + ")", false},
        {"another user: generic all", base + "(A;;GA;;;" + other + ")", false},
        {"Users: delete child", base + "(A;;0x40;;;BU)", false},
        {"Users: write attributes", base + "(A;;0x100;;;BU)", false},
        {"Users: write extended attributes", base + "(A;;0x10;;;BU)", false},
        {"Everyone: write, after a denial of the same", base + "(D;;FA;;;WD)(A;;FA;;;WD)", false},

        {"Users: read", base + "(A;;FR;;;BU)", true},
        {"Everyone: read and execute", base + "(A;;0x1200a9;;;WD)", true},
        {"Authenticated Users: generic read and execute", base + "(A;;GRGX;;;AU)", true},
        {"Everyone: full control for what is made inside only", base + "(A;OICIIO;FA;;;WD)", true},
        {"Creator Owner: generic all, inherit only", base + "(A;OICIIO;GA;;;CO)", true},
        {"Everyone denied", base + "(D;;FA;;;WD)", true},
        {"TrustedInstaller: full control", base + "(A;;FA;;;" + installer + ")", true},
        {"this user: full control", base + "(A;;FA;;;" + me + ")", true},

        {"another owner", "O:" + other + "D:(A;;FA;;;SY)", false},
        {"Everyone as owner", "O:WDD:(A;;FA;;;SY)", false},
        {"SYSTEM as owner", "O:SYD:(A;;FA;;;SY)", true},
        {"TrustedInstaller as owner", "O:" + installer + "D:(A;;FA;;;SY)", true},
        {"no owner", "D:(A;;FA;;;SY)", false},
        {"no DACL", "O:BA", false},
        {"an empty DACL (no one but the owner can even open it)", "O:BAD:", true},
    };
    PSID user = nullptr;
    // The user's SID, so entries and an owner naming this user count as trusted; freed with
    // LocalFree after the NULL DACL case.
    ASSERT_TRUE(ConvertStringSidToSidA(me.c_str(), &user));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PSECURITY_DESCRIPTOR descriptor = FromText(c.sddl);
        ASSERT_TRUE(descriptor) << c.sddl;
        // Trusted reads as OthersRights returning 0: none of kChangeRights is held by anyone
        // outside the trusted set.
        EXPECT_EQ(OthersRights(descriptor, user, kChangeRights) == 0, c.trusted) << c.sddl;
        LocalFree(descriptor);
    }

    // A NULL DACL (this Wine's text form makes an empty one instead, so it is built).
    SECURITY_DESCRIPTOR nullDacl;
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof administrators;
    ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size));
    // The descriptor is absolute and lives on the stack, so it is not freed; a present DACL with a
    // null ACL is what makes it a NULL DACL.
    ASSERT_TRUE(InitializeSecurityDescriptor(&nullDacl, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorOwner(&nullDacl, administrators, FALSE));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&nullDacl, TRUE, nullptr, FALSE));
    ASSERT_TRUE(ReadDacl(&nullDacl).null);
    // A NULL DACL lets everyone do anything, so it must not count as trusted.
    EXPECT_FALSE(OthersRights(&nullDacl, user, kChangeRights) == 0) << "a NULL DACL";
    LocalFree(user);
    // A descriptor that can't be read counts as untrusted rather than trusted.
    EXPECT_FALSE(OthersRights(nullptr, nullptr, kChangeRights) == 0) << "a descriptor that can't be read";

    // The DACLs the table relies on are what their text says.
    PSECURITY_DESCRIPTOR empty = FromText("O:BAD:"), none = FromText("O:BA");
    ASSERT_TRUE(empty && none);
    // "O:BAD:" must be an empty DACL, trusted in the table, and "O:BA" no DACL, untrusted; the
    // table's meaning rests on that difference.
    EXPECT_TRUE(ReadDacl(empty).present && !ReadDacl(empty).null && ReadDacl(empty).entries.empty());
    EXPECT_FALSE(ReadDacl(none).present);
    LocalFree(empty);
    LocalFree(none);
}

TEST_F(Protection, TheRuleReadsTheObjectThroughItsHandle) {
    const std::string file = At("record.dat");
    WriteFileBytes(file, "c:\\zarvo\\quorbel\r");
    // GENERIC_READ includes READ_CONTROL, which reading the descriptor through the handle needs.
    HANDLE reading = CreateFileA(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reading, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(OthersRightsOn(reading, kChangeRights) == 0) << "this Wine's report of the program's own file";
    CloseHandle(reading);

    // A handle that may not read the descriptor, or none at all.
    HANDLE blind = CreateFileA(file.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(blind, INVALID_HANDLE_VALUE);
    // FILE_READ_ATTRIBUTES alone gives no READ_CONTROL, so the descriptor can't be read and the
    // answer counts as untrusted, as with an invalid handle below.
    EXPECT_FALSE(OthersRightsOn(blind, kChangeRights) == 0);
    CloseHandle(blind);
    EXPECT_FALSE(OthersRightsOn(INVALID_HANDLE_VALUE, kChangeRights) == 0);

    // Everyone may change it: this Wine keeps that as the Linux mode and reports it back.
    PSECURITY_DESCRIPTOR open = FromText("D:(A;;FA;;;WD)");
    ASSERT_TRUE(open);
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    // dacl points into open, which is freed only after the DACL has been applied below.
    GetSecurityDescriptorDacl(open, &present, &dacl, &defaulted);
    // WRITE_DAC lets both SetSecurityInfo and ApplyProtection change the DACL through this handle.
    HANDLE writing = CreateFileA(file.c_str(), GENERIC_READ | WRITE_DAC, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writing, INVALID_HANDLE_VALUE);
    // Only the DACL is set; the owner stays as it was.
    ASSERT_EQ(SetSecurityInfo(writing, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_FALSE(OthersRightsOn(writing, kChangeRights) == 0);

    // The record's protection, applied through the same handle, makes it trusted again.
    PSECURITY_DESCRIPTOR protection = NewProtection(kProtectedRecord);
    // ApplyProtection replaces the open DACL with the record's through the same handle.
    EXPECT_TRUE(ApplyProtection(writing, protection));
    EXPECT_TRUE(OthersRightsOn(writing, kChangeRights) == 0);
    LocalFree(protection);
    LocalFree(open);
    CloseHandle(writing);

    // A folder, through a handle that holds it as the removal does.
    HANDLE held = CreateFileA(kScratch, FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    // A folder opens only with FILE_FLAG_BACKUP_SEMANTICS, and FILE_FLAG_OPEN_REPARSE_POINT opens
    // a link itself rather than what it points to; READ_CONTROL lets the descriptor be read, and
    // the sharing lets the DACL be changed while the folder is held.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(OthersRightsOn(held, kChangeRights) == 0);
    // The DACL is changed by path while held stays open, and the next check through held sees it,
    // so the rule reads the descriptor anew on each call.
    SetDaclText(kScratch, "D:(A;OICI;FA;;;WD)");
    EXPECT_FALSE(OthersRightsOn(held, kChangeRights) == 0);
    CloseHandle(held);
}

namespace {

// A folder made directly under a drive's root on Windows, as the root hands its entries down:
// Authenticated Users may modify it, which includes deleting or renaming it.
const char kBelowTheRoot[] =
    "O:BAD:AI(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIID;0x1200a9;;;BU)(A;OICIID;0x1301bf;;;AU)";
// A drive's root on Windows: Authenticated Users may add folders to it, and pass on "Modify"
// to what is made inside, but may delete nothing it holds.
const char kDriveRoot[] = "O:SYD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;;0x4;;;AU)"
                          "(A;OICIIO;SDGXGWGR;;;AU)";

}  // namespace

// Who may take a folder's place on the path to the product: on the folder itself, by deleting or
// renaming it or by changing who may; on the folder above it, by deleting or renaming what it
// holds or by changing who may. An owner other than a trusted one may always change who may.
TEST(PathRule, OthersMayTakeAFoldersPlaceOnlyThroughTheseRights) {
    const std::string me = ThisUser();
    ASSERT_NE(me, "?");
    const std::string base = "O:BAD:(A;;FA;;;SY)";  // then one more entry
    // Worked through kBelowTheRoot: Authenticated Users hold 0x1301bf, which has DELETE (0x10000),
    // so the folder itself can be replaced, but lacks FILE_DELETE_CHILD (0x40), so its entries
    // can't. On kDriveRoot their 0x4 entry and their inherit-only entry are expected to count for
    // neither.
    const struct {
        const char* what;
        std::string sddl;
        bool onTheFolder;  // others may replace the folder itself
        bool onItsEntries; // others may replace what it holds
    } cases[] = {
        {"a folder made below the root", kBelowTheRoot, true, false},
        {"the drive's root", kDriveRoot, false, false},
        {"the install folder's own protection", "O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)", false,
         false},
        {"this Wine's report of a folder anyone may write",
         "O:" + me + "D:(A;;FA;;;SY)(A;;FA;;;" + me + ")(A;;0x1301ff;;;WD)", true, true},
        {"Everyone: full control", base + "(A;;FA;;;WD)", true, true},
        {"Users: delete", base + "(A;;SD;;;BU)", true, false},
        {"Users: delete what it holds", base + "(A;;0x40;;;BU)", false, true},
        {"Users: change permissions", base + "(A;;WD;;;BU)", true, true},
        {"Users: take ownership", base + "(A;;WO;;;BU)", true, true},
        {"another user: generic all", base + "(A;;GA;;;" + std::string(kOtherUser) + ")", true, true},
        {"Users: generic write (no delete in it)", base + "(A;;GW;;;BU)", false, false},
        {"Users: write and add, no delete", base + "(A;;0x1200af;;;BU)", false, false},
        {"Everyone: full control for what is made inside only", base + "(A;OICIIO;FA;;;WD)", false, false},
        {"Everyone denied", base + "(D;;FA;;;WD)", false, false},
        {"this user: full control", base + "(A;;FA;;;" + me + ")", false, false},
        {"TrustedInstaller: full control", base + "(A;;FA;;;" + std::string(kTrustedInstaller) + ")", false, false},
        {"another owner", "O:" + std::string(kOtherUser) + "D:(A;;FA;;;SY)", true, true},
        {"no owner", "D:(A;;FA;;;SY)", true, true},
        {"no DACL", "O:BA", true, true},
    };
    PSID user = nullptr;
    ASSERT_TRUE(ConvertStringSidToSidA(me.c_str(), &user));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PSECURITY_DESCRIPTOR descriptor = FromText(c.sddl);
        ASSERT_TRUE(descriptor) << c.sddl;
        // The same descriptor is judged on both sets: kReplaceRights for the folder itself,
        // kReplaceEntriesRights for when it is the folder above.
        EXPECT_EQ(OthersRights(descriptor, user, kReplaceRights) != 0, c.onTheFolder) << c.sddl;
        EXPECT_EQ(OthersRights(descriptor, user, kReplaceEntriesRights) != 0, c.onItsEntries) << c.sddl;
        LocalFree(descriptor);
    }
    LocalFree(user);
    // Here an unreadable descriptor gives nonzero, so it counts as replaceable.
    EXPECT_TRUE(OthersRights(nullptr, nullptr, kReplaceRights)) << "a descriptor that can't be read";
}

// A level that lets others replace it loses exactly those rights for them: everything else they
// had stays, what their entries pass on to what is made inside stays, and the entries of the
// trusted and every denial stay as they were. The DACL is protected, its inherited entries its
// own, so that nothing from above gives the rights back.
TEST(PathRule, ALevelLosesExactlyTheRightsThatLetOthersReplaceIt) {
    const std::string me = ThisUser();
    const BYTE inherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    // Both sets together: the level loses what would let others replace it or what it holds.
    const ACCESS_MASK rights = kReplaceRights | kReplaceEntriesRights;
    // The masks as they stand in kBelowTheRoot: Authenticated Users' inherited Modify splits into
    // an entry for the folder itself, without DELETE and without inherit flags, and an
    // inherit-only copy keeping the full 0x1301bf for what is made inside. The other entries only
    // lose their inherited flag.
    const ACCESS_MASK modify = 0x1301bf, readExecute = 0x1200a9;
    // Generic all for Everyone shows as FILE_ALL_ACCESS less the rights taken. With SDWDWO on
    // Users nothing is left for the folder itself, so only the inherit-only entry for files
    // remains. In the last case the Everyone denial stays as type 1 with DELETE, this user's entry
    // stays whole, and Users' lone 0x40 entry goes.
    const struct {
        const char* what;
        std::string sddl;
        std::vector<std::string> entries;
    } cases[] = {
        {"a folder made below the root", kBelowTheRoot,
         {Allowed(inherit, FILE_ALL_ACCESS, kAdministrators), Allowed(inherit, FILE_ALL_ACCESS, kSystem),
          Allowed(inherit, readExecute, kUsers), Allowed(0, modify & ~DELETE, "S-1-5-11"),
          Allowed(inherit | INHERIT_ONLY_ACE, modify, "S-1-5-11")}},
        {"Everyone: generic all, here only", "O:BAD:(A;;FA;;;SY)(A;;GA;;;WD)",
         {Allowed(0, FILE_ALL_ACCESS, kSystem), Allowed(0, FILE_ALL_ACCESS & ~rights, "S-1-1-0")}},
        {"nothing but the rights taken", "O:BAD:(A;;FA;;;SY)(A;OI;SDWDWO;;;BU)",
         {Allowed(0, FILE_ALL_ACCESS, kSystem), Allowed(OBJECT_INHERIT_ACE | INHERIT_ONLY_ACE, DELETE | WRITE_DAC | WRITE_OWNER, kUsers)}},
        {"the trusted and the denials keep theirs", "O:BAD:(D;ID;SD;;;WD)(A;OICIID;FA;;;" + me + ")(A;;0x40;;;BU)",
         {"1 0x0 0x10000 S-1-1-0", Allowed(inherit, FILE_ALL_ACCESS, me.c_str())}},
    };
    PSID user = nullptr;
    ASSERT_TRUE(ConvertStringSidToSidA(me.c_str(), &user));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PSECURITY_DESCRIPTOR descriptor = FromText(c.sddl);
        ASSERT_TRUE(descriptor) << c.sddl;
        // A new descriptor comes back, freed apart from the one it was made from.
        PSECURITY_DESCRIPTOR changed = WithoutOthersRights(descriptor, user, rights);
        ASSERT_TRUE(changed);
        Dacl dacl = ReadDacl(changed);
        EXPECT_EQ(dacl.entries, c.entries);
        EXPECT_TRUE(dacl.isProtected);
        EXPECT_FALSE(dacl.hasOwner) << "the owner stays as it is";
        LocalFree(changed);
        LocalFree(descriptor);
    }
    PSECURITY_DESCRIPTOR none = FromText("O:BA");
    EXPECT_EQ(WithoutOthersRights(none, user, rights), nullptr) << "no DACL to change";
    LocalFree(none);
    LocalFree(user);
}
