// The extraction folder is made, never found, and only its user, SYSTEM and the administrators
// may open it.
#include "platform/IOUtils.h"
#include "sfx/ExtractionFolder.h"

#include <sddl.h>

#include <gtest/gtest.h>

#include <deque>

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
  EXPECT_EQ(sfx::CreateExtractionFolder(), temp_ + kSecondName);
  EXPECT_TRUE(platform::TDirectory::Exists(temp_ + kSecondName));
}

TEST_F(ExtractionFolder, NoNewNameAfterAFewTriesIsAnError) {
  platform::TDirectory::CreateDirectory(temp_ + kFirstName);
  for (int i = 0; i < sfx::kFolderNameTries + 1; ++i) gUuids.push_back(kFirst);
  try {
    sfx::CreateExtractionFolder();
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
    sfx::CreateExtractionFolder();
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

// The descriptor the folder is created with, as a list of what it grants. Wine neither keeps
// nor enforces access lists, so it is read from the call, not from the folder.
struct Granted {
  bool protectedDacl = false;
  std::vector<String> sids;
  bool fullAccessInherited = true;
} gGranted;

BOOL WINAPI RecordingCreateDirectory(LPCWSTR path, LPSECURITY_ATTRIBUTES security) {
  gGranted = {};
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(security->lpSecurityDescriptor, &control, &revision);
  gGranted.protectedDacl = (control & SE_DACL_PROTECTED) != 0;
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  GetSecurityDescriptorDacl(security->lpSecurityDescriptor, &present, &dacl, &defaulted);
  for (DWORD i = 0; present && dacl && i < dacl->AceCount; ++i) {
    ACCESS_ALLOWED_ACE* ace = nullptr;
    GetAce(dacl, i, reinterpret_cast<void**>(&ace));
    gGranted.fullAccessInherited = gGranted.fullAccessInherited && ace->Header.AceType == ACCESS_ALLOWED_ACE_TYPE &&
                                   ace->Mask == FILE_ALL_ACCESS &&
                                   (ace->Header.AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)) ==
                                       (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    gGranted.sids.push_back(SidText(&ace->SidStart));
  }
  return CreateDirectoryW(path, security);
}

TEST_F(ExtractionFolder, OnlyTheUserSystemAndAdministratorsAreGrantedAndNothingIsInherited) {
  gUuids = {kFirst};
  sfx::CreateDirectoryCall = &RecordingCreateDirectory;
  const String folder = sfx::CreateExtractionFolder();
  sfx::CreateDirectoryCall = &CreateDirectoryW;
  EXPECT_TRUE(platform::TDirectory::Exists(folder));
  EXPECT_TRUE(gGranted.protectedDacl) << "the temporary folder's rights are not inherited";
  EXPECT_EQ(gGranted.sids, (std::vector<String>{CurrentUserSid(), L"S-1-5-18", L"S-1-5-32-544"}));
  EXPECT_TRUE(gGranted.fullAccessInherited) << "full access, handed down to what is created inside";
}

}  // namespace
