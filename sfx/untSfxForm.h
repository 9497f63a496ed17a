// The progress window: the logo, the line naming the file being extracted, "Installation
// progress", the progress bar, a separator and Cancel, arranged by a layout control and read from
// the window's form resource. It starts the worker when first shown and follows its calls.
#pragma once

#include "editors/jmButtons.h"
#include "editors/jmProgressBar.h"
#include "layout/kwLayoutControl.h"
#include "platform/FormReader.h"
#include "sfx/ExtractingThread.h"

#include <cstdint>
#include <memory>

namespace sfx {

class TfmSfxForm : public platform::TForm {
 public:
  // Update operations, called through the worker's synchronous calls.
  void SetProgress(std::int64_t position, std::int64_t maxValue);
  void SetProgressFile(const String& fileName);
  // Shows the worker's log as an error of the general kind, through the application.
  void ShowError(const String& logText);

  editors::TjmProgressBar* jmProgressBar1 = nullptr;
  editors::TjmButton* btnCancel = nullptr;
  layout::TkwLayoutGroup* kwLayoutControl1Group_Root = nullptr;
  layout::TkwLayoutControl* kwLayoutControl1 = nullptr;
  layout::TkwLayoutImageItem* kwLayoutImageItem1 = nullptr;
  layout::TkwLayoutGroup* kwLayoutGroup1 = nullptr;
  layout::TkwLayoutGroup* kwLayoutGroup2 = nullptr;
  layout::TkwLayoutLabeledItem* liProgressFile = nullptr;
  layout::TkwLayoutLabeledItem* kwLayoutLabeledItem2 = nullptr;
  layout::TkwLayoutGroup* kwLayoutGroup3 = nullptr;
  layout::TkwLayoutItem* kwLayoutItem2 = nullptr;
  layout::TkwLayoutItem* kwLayoutItem4 = nullptr;
  layout::TkwLayoutSeparatorItem* kwLayoutSeparatorItem2 = nullptr;

 protected:
  const wchar_t* FormResourceName() const override { return L"TFMSFXFORM"; }
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DefineBindings(platform::TFormBindings& bindings) override;

 private:
  void FormCreate(platform::TComponent* sender);
  void FormShow(platform::TComponent* sender);
  void FormDestroy(platform::TComponent* sender);
  void btnCancelClick(platform::TComponent* sender);

  std::unique_ptr<TExtractingThread> FThread;
};

}  // namespace sfx
