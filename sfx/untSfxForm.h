// The progress window: the line naming the file being extracted, "Installation progress", the
// progress bar and Cancel. It starts the worker when first shown and follows its calls.
#pragma once

#include "graphics/kwGDIPlusClasses.h"
#include "platform/Forms.h"
#include "sfx/ExtractingThread.h"

#include <memory>

namespace sfx {

class TfmSfxForm : public platform::TForm {
 public:
  TfmSfxForm();
  ~TfmSfxForm() override;

  // Update operations, called through the worker's synchronous calls.
  void SetProgress(double position, double maxValue);
  void SetProgressFile(const String& fileName);
  // Shows the worker's log as an error of the general kind, through the application.
  void ShowError(const String& logText);

 protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void FormCreate(platform::TComponent* sender);
  void FormShow(platform::TComponent* sender);
  void FormDestroy(platform::TComponent* sender);
  void btnCancelClick();
  void UpdateBar();
  void PaintLogo();

  HWND liProgressFile = nullptr;
  HWND lblInstallationProgress = nullptr;
  HWND jmProgressBar1 = nullptr;
  HWND btnCancel = nullptr;
  HFONT font_ = nullptr;
  graphics::TkwSmartGlyph logo_;
  RECT logoRect_{};
  double max_ = 100;
  double position_ = 0;
  std::unique_ptr<TExtractingThread> FThread;
};

}  // namespace sfx
