// The extraction folder is made, never found, and only its user, SYSTEM and the administrators
// may open it.
#include "platform/Classes.h"
#include "platform/IOUtils.h"
#include "sfx/ExtractionFolder.h"

#include <sddl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <vector>

using platform::String;

namespace {

// The GUIDs the fake UuidCreate hands out, in order; then the status it fails with.
std::deque<UUID> gUuids;
RPC_STATUS gUuidFailure = RPC_S_OK;

RPC_STATUS RPC_ENTRY FakeUuidCreate(UUID* id) {
  if (gUuids.empty()) return gUuidFailure;
  *id = gUuids.front();
  gUuids.pop_front();
  return RPC_S_OK;
}

constexpr UUID kFirst{0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
constexpr UUID kSecond{0xAAAAAAAA, 0xBBBB, 0xCCCC, {0xDD, 0xDD, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}};
constexpr wchar_t kFirstName[] = L"{11111111-2222-3333-4444-555555555555}";
constexpr wchar_t kSecondName[] = L"{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";

class ExtractionFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // A TEMP of the test's own, with a level that does not exist yet.
    root_ = platform::TPath::Combine(platform::TPath::GetTempPath(), platform::NewGuidString());
    temp_ = root_ + L"\\missing\\";
    SetEnvironmentVariableW(L"TEMP", temp_.c_str());
    SetEnvironmentVariableW(L"TMP", temp_.c_str());
    platform::UuidCreateCall = &FakeUuidCreate;
  }
  void TearDown() override {
    platform::UuidCreateCall = &UuidCreate;
    gUuids.clear();
    gUuidFailure = RPC_S_OK;
    platform::TDirectory::Delete(root_);
  }
  String root_, temp_;
};

TEST_F(ExtractionFolder, AFolderThatExistsIsNeverTakenAnotherNameIsTried) {
  platform::TDirectory::CreateDirectory(temp_ + kFirstName);
  gUuids = {kFirst, kSecond};
  const sfx::TExtractionFolder folder;
  EXPECT_EQ(folder.Path(), temp_ + kSecondName);
  EXPECT_TRUE(platform::TDirectory::Exists(temp_ + kSecondName));
}

TEST_F(ExtractionFolder, NoNewNameAfterAFewTriesIsAnError) {
  platform::TDirectory::CreateDirectory(temp_ + kFirstName);
  for (int i = 0; i < sfx::kFolderNameTries + 1; ++i) gUuids.push_back(kFirst);
  try {
    const sfx::TExtractionFolder folder;
    ADD_FAILURE() << "no error";
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.ClassName(), L"EInOutError");
    EXPECT_EQ(e.Message().rfind(String(L"Cannot create the folder \"") + temp_ + kFirstName + L"\". ", 0), 0u)
        << e.Message().c_str();
  }
  EXPECT_EQ(gUuids.size(), 1u) << "exactly kFolderNameTries names were tried";
}

TEST_F(ExtractionFolder, AFailingUuidCreateIsAnErrorNotAnAllZeroName) {
  gUuidFailure = RPC_S_UUID_NO_ADDRESS;
  try {
    const sfx::TExtractionFolder folder;
    ADD_FAILURE() << "no error";
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.ClassName(), L"EOSError");
    EXPECT_EQ(e.Message().rfind(L"System Error.  Code: " + std::to_wstring(RPC_S_UUID_NO_ADDRESS) + L".", 0), 0u);
  }
  EXPECT_FALSE(platform::TDirectory::Exists(temp_ + L"{00000000-0000-0000-0000-000000000000}"));
}

String SidText(PSID sid) {
  wchar_t* text = nullptr;
  ConvertSidToStringSidW(sid, &text);
  const String result = text ? text : L"";
  LocalFree(text);
  return result;
}

String CurrentUserSid() {
  HANDLE token;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  std::uint8_t buffer[256];
  DWORD size = sizeof buffer;
  GetTokenInformation(token, TokenUser, buffer, size, &size);
  CloseHandle(token);
  return SidText(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid);
}

// A DACL as a list of what it grants. Wine neither keeps nor enforces access lists, so
// descriptors are read from the calls that set them, not from the folder.
struct Ace {
  String sid;
  BYTE flags;
  ACCESS_MASK mask;
  bool operator==(const Ace&) const = default;
};
struct Dacl {
  bool protectedDacl = false;
  std::vector<Ace> aces;  // allowing ones only; anything else is recorded as an empty SID
  bool operator==(const Dacl&) const = default;
};

Dacl ReadDacl(PSECURITY_DESCRIPTOR descriptor) {
  Dacl result;
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(descriptor, &control, &revision);
  result.protectedDacl = (control & SE_DACL_PROTECTED) != 0;
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
  for (DWORD i = 0; present && dacl && i < dacl->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    GetAce(dacl, i, reinterpret_cast<void**>(&ace));
    if (ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE)
      result.aces.push_back({SidText(&ace->SidStart), ace->Header.AceFlags, ace->Mask});
    else
      result.aces.push_back({});
  }
  return result;
}

constexpr BYTE kInherited = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;

// What the folder grants: the user everything on the folder but changing its DACL or owner (or,
// sealed, reading and listing it), full access to what is created inside; SYSTEM and the
// administrators full access; its owner reading the descriptor only.
Dacl FolderDacl(bool sealed) {
  const String user = CurrentUserSid();
  constexpr ACCESS_MASK kAllButDaclAndOwner = FILE_ALL_ACCESS & ~(WRITE_DAC | WRITE_OWNER);
  // Sealed, what the setup program creates inside can be read and removed but not changed.
  constexpr ACCESS_MASK kReadAndRemove = FILE_GENERIC_READ | FILE_GENERIC_EXECUTE | DELETE | FILE_WRITE_ATTRIBUTES;
  return {true,
          {{user, 0, sealed ? FILE_GENERIC_READ | FILE_GENERIC_EXECUTE : kAllButDaclAndOwner},
           {user, kInherited | INHERIT_ONLY_ACE, sealed ? kReadAndRemove : FILE_ALL_ACCESS},
           {L"S-1-5-18", kInherited, FILE_ALL_ACCESS},
           {L"S-1-5-32-544", kInherited, FILE_ALL_ACCESS},
           {L"S-1-3-4", 0, READ_CONTROL}}};
}

Dacl gCreatedWith;
std::vector<Dacl> gSet;  // what was set on the folder, in order

HANDLE RecordingCreateFolder(const String& path, PSECURITY_DESCRIPTOR descriptor) {
  gCreatedWith = ReadDacl(descriptor);
  return sfx::CreateHeldFolder(path, descriptor);
}

BOOL WINAPI RecordingSetSecurity(HANDLE handle, SECURITY_INFORMATION what, PSECURITY_DESCRIPTOR descriptor) {
  gSet.push_back(ReadDacl(descriptor));
  return SetKernelObjectSecurity(handle, what, descriptor);
}

TEST_F(ExtractionFolder, NoProcessOfTheUserButTheStubCanChangeItsRightsAndNothingIsInherited) {
  gUuids = {kFirst};
  sfx::CreateFolderCall = &RecordingCreateFolder;
  {
    const sfx::TExtractionFolder folder;
    EXPECT_TRUE(platform::TDirectory::Exists(folder.Path()));
    EXPECT_EQ(gCreatedWith, FolderDacl(false)) << "protected: the temporary folder's rights are not inherited";
    EXPECT_FALSE(MoveFileW(folder.Path().c_str(), (folder.Path() + L"2").c_str()))
        << "it cannot be renamed while the stub holds it";
  }
  sfx::CreateFolderCall = &sfx::CreateHeldFolder;
  EXPECT_TRUE(RemoveDirectoryW((temp_ + kFirstName).c_str())) << "released, it can be removed";
}

class SealedFolder : public ExtractionFolder {
 protected:
  void SetUp() override {
    ExtractionFolder::SetUp();
    platform::UuidCreateCall = &UuidCreate;
    gSet.clear();
    sfx::SetFolderSecurityCall = &RecordingSetSecurity;
  }
  void TearDown() override {
    sfx::SetFolderSecurityCall = &SetKernelObjectSecurity;
    ExtractionFolder::TearDown();
  }
  // Puts `names` in the folder ("\\" at the end: a folder), as they stand: a trailing dot is kept.
  static void Fill(const sfx::TExtractionFolder& folder, const std::vector<String>& names) {
    for (const String& item : names) {
      const String path = L"\\\\?\\" + folder.Path() + L"\\" + item;
      if (item.ends_with(L"\\"))
        CreateDirectoryW(path.c_str(), nullptr);
      else
        CloseHandle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    }
  }
};

// While the setup program runs, the user may read the folder but not add to it or remove from
// it; afterwards the folder has the rights it was made with.
TEST_F(SealedFolder, IsShutToTheUserWhileSealedAndGivenBackWhenReleased) {
  {
    sfx::TExtractionFolder folder;
    Fill(folder, {L"Setup.exe"});
    EXPECT_TRUE(gSet.empty());
    folder.Seal({folder.Path() + L"\\Setup.exe"});
    ASSERT_EQ(gSet.size(), 1u);
    EXPECT_EQ(gSet[0], FolderDacl(true));
  }
  ASSERT_EQ(gSet.size(), 2u);
  EXPECT_EQ(gSet[1], FolderDacl(false));
}

TEST_F(SealedFolder, HoldsTheExtractedFilesAndNothingElse) {
  const struct {
    const wchar_t* name;
    std::vector<String> extracted, present;
    std::vector<String> strangers;  // what the error may name; none: the folder passes
  } cases[] = {
      {L"exact", {L"a.txt", L"b.txt"}, {L"a.txt", L"b.txt"}, {}},
      {L"trailing dot", {L"c.txt."}, {L"c.txt"}, {}},  // the system drops the dot
      {L"a file beside", {L"Setup.exe"}, {L"Setup.exe", L"version.dll"}, {L"version.dll"}},
      {L"a folder beside", {L"Setup.exe"}, {L"Setup.exe", L"sub\\"}, {L"sub"}},
      // Two files that the system's names take for one: whichever is listed second is a stranger.
      {L"a second name", {L"a.txt"}, {L"a.txt", L"a.txt."}, {L"a.txt", L"a.txt."}},
  };
  for (const auto& c : cases) {
    gSet.clear();
    sfx::TExtractionFolder folder;
    Fill(folder, c.present);
    std::vector<String> extracted;
    for (const String& name : c.extracted) extracted.push_back(folder.Path() + L"\\" + name);
    try {
      folder.Seal(extracted);
      EXPECT_TRUE(c.strangers.empty()) << "passed: " << platform::String(c.name).c_str();
    } catch (const platform::Exception& e) {
      EXPECT_STREQ(e.ClassName(), L"EInOutError");
      const bool named = std::any_of(c.strangers.begin(), c.strangers.end(), [&](const String& stranger) {
        return e.Message() ==
               L"The folder \"" + folder.Path() + L"\" holds \"" + stranger + L"\", which is not in the package";
      });
      EXPECT_TRUE(named) << platform::String(c.name).c_str() << ": " << e.Message().c_str();
    }
    EXPECT_EQ(gSet.size(), 1u) << "sealed in any case: " << platform::String(c.name).c_str();
  }
}

}  // namespace
