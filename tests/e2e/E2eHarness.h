// Runs real packages as a user would: builds them with sfxpack (or, for damaged ones, byte by
// byte), starts them with a private temporary folder, watches the window and error boxes with
// the probe, and collects what the test setup program reported.
#pragma once

#include "AccessibleReader.h"
#include "Probe.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace e2e {

// Paths of the build, as this process sees them.
std::wstring BuildDir();         // build/win64
std::wstring TestToolsDir();     // where testsetup.exe, probe.exe and the planted DLLs are
// The stub packages are made from: build/win64/sfx.exe, or the one SFX_E2E_STUB names (the
// i686 build).
std::wstring StubPath();

struct RunOptions {
  // kAccessibleCancel reads the window as a screen reader does, once it names a file, and
  // presses Cancel through its default action.
  // kEndSession tells the window that the session ends (WM_QUERYENDSESSION, then WM_ENDSESSION).
  enum class Interrupt { kNone, kCancelButton, kCloseBox, kAccessibleCancel, kEndSession };
  Interrupt interrupt = Interrupt::kNone;    // done as soon as the window shows
  bool dismissErrors = true;                // read and dismiss error boxes
  std::vector<std::wstring> extraEnvironment;  // "NAME=value" entries added for the package
  std::wstring temp;                        // TEMP for the package; default: the work folder's temp
  DWORD timeoutMs = 60000;
};

struct RunResult {
  DWORD exitCode = 0;
  bool windowSeen = false;
  std::wstring caption;
  std::vector<std::wstring> texts;           // texts of the window's controls when first seen
  bool cancelDisabledAfterPress = false;
  std::vector<probe::AccessibleNode> accessible;  // what a screen reader read before pressing Cancel
  std::vector<std::wstring> errorBoxes;      // texts of the error boxes shown
  std::vector<std::wstring> errorCaptions;
  bool shownWhileSetupRan = false;           // the window was visible once the report was written
  bool tempChanged = false;                  // a folder was made or removed in TEMP during the run
  int foldersAfterEndSession = -1;           // kEndSession: folders in TEMP once WM_ENDSESSION was answered
};

// A fresh work folder for one test: <build>/e2e/<name>, with in\ (inputs) and temp\.
class Workspace {
 public:
  explicit Workspace(const std::wstring& name);
  // Removed again once the test has passed; kept for a look when it has failed.
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  const std::wstring& Dir() const { return dir_; }
  std::wstring In(const std::wstring& name) const { return dir_ + L"\\in\\" + name; }
  std::wstring Temp() const { return dir_ + L"\\temp"; }
  std::wstring Package() const { return dir_ + L"\\MyProduct.Setup.exe"; }
  std::wstring Report() const { return dir_ + L"\\report.txt"; }

  // Writes an input file of `size` bytes (a repeating pattern) or with `content`.
  std::wstring WriteInput(const std::wstring& name, const std::string& content) const;
  std::wstring WriteInputOfSize(const std::wstring& name, std::uint64_t size) const;
  // The test setup program as input `name`, with its testsetup.ini (report path, exit code,
  // optional hold and linger) as a second input.
  std::vector<std::wstring> AddTestSetup(const std::wstring& name, int exitCode, const std::wstring& hold = L"",
                                         int lingerMs = 0) const;

  // sfxpack create ... ; returns sfxpack's exit code.
  int Pack(const std::vector<std::wstring>& arguments) const;
  // Writes the package byte by byte: the stub's image, then exactly `payload`.
  void WriteRawPackage(const std::vector<std::uint8_t>& payload) const;

  RunResult Run(const RunOptions& options = {}) const;

  // Folders under temp\ (the GUID folders the stub made).
  std::vector<std::wstring> TempFolders() const;
  // The test setup program's report: key -> values in order.
  std::multimap<std::wstring, std::wstring> ReadReport() const;

 private:
  std::wstring dir_;
};

bool IsGuidFolderName(const std::wstring& name);
std::wstring ReadFileText(const std::wstring& path);  // a UTF-16 file without a mark
std::vector<std::uint8_t> ReadFileBytes(const std::wstring& path);
bool FileExists(const std::wstring& path);

}  // namespace e2e
