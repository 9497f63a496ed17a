#include "sfx/untSfxForm.h"

#include "graphics/jmAccelChars.h"
#include "graphics/kwDPIAwareUtils.h"
#include "sfx/untSFX.h"

namespace sfx {

using namespace platform;

void TfmSfxForm::DefineBindings(TFormBindings& bindings) {
  bindings.Field(L"jmProgressBar1", jmProgressBar1);
  bindings.Field(L"btnCancel", btnCancel);
  bindings.Field(L"kwLayoutControl1Group_Root", kwLayoutControl1Group_Root);
  bindings.Field(L"kwLayoutControl1", kwLayoutControl1);
  bindings.Field(L"kwLayoutImageItem1", kwLayoutImageItem1);
  bindings.Field(L"kwLayoutGroup1", kwLayoutGroup1);
  bindings.Field(L"kwLayoutGroup2", kwLayoutGroup2);
  bindings.Field(L"liProgressFile", liProgressFile);
  bindings.Field(L"kwLayoutLabeledItem2", kwLayoutLabeledItem2);
  bindings.Field(L"kwLayoutGroup3", kwLayoutGroup3);
  bindings.Field(L"kwLayoutItem2", kwLayoutItem2);
  bindings.Field(L"kwLayoutItem4", kwLayoutItem4);
  bindings.Field(L"kwLayoutSeparatorItem2", kwLayoutSeparatorItem2);
  bindings.Method(L"FormCreate", [this](TComponent* sender) { FormCreate(sender); });
  bindings.Method(L"FormShow", [this](TComponent* sender) { FormShow(sender); });
  bindings.Method(L"FormDestroy", [this](TComponent* sender) { FormDestroy(sender); });
  bindings.Method(L"btnCancelClick", [this](TComponent* sender) { btnCancelClick(sender); });
}

void TfmSfxForm::FormCreate(TComponent*) {
  const String title = SfxInfo->Config().Values(L"Title");
  if (title.empty()) return;
  SetCaption(title);
  Application.SetTitle(title);
}

void TfmSfxForm::FormShow(TComponent*) { FThread = std::make_unique<TExtractingThread>(this); }

void TfmSfxForm::FormDestroy(TComponent*) {
  if (!FThread) return;
  FThread->Terminate();
  FThread->WaitFor();
  FThread.reset();
}

// When the session ends (the user logs off, Windows shuts down), the system may end the process
// at any moment once this message is answered. Before that the worker is stopped as by Cancel and
// given a few seconds to remove its folder; a setup program it waits for is being ended by the
// same session end.
LRESULT TfmSfxForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ENDSESSION && wParam && FThread) {
    constexpr DWORD kEndSessionWaitMs = 4000;
    FThread->Terminate();
    FThread->WaitFor(kEndSessionWaitMs);
    return 0;
  }
  return TForm::WndProc(message, wParam, lParam);
}

void TfmSfxForm::btnCancelClick(TComponent*) {
  btnCancel->SetEnabled(false);
  if (FThread) FThread->Terminate();
}

// 64-bit values: a package past 2 GiB must not overflow. The maximum goes first, so that the
// position is clamped to the new range, not the old one.
void TfmSfxForm::SetProgress(std::int64_t position, std::int64_t maxValue) {
  auto& properties = jmProgressBar1->Properties();
  if (properties.Max() != static_cast<double>(maxValue)) properties.SetMax(static_cast<double>(maxValue));
  jmProgressBar1->SetPosition(static_cast<double>(position));
}

// The line shows accelerator marks, as captions do; a file's name is shown as it stands ("R&D.txt",
// not "RD.txt" with the D underlined), and a screen reader reads it so.
void TfmSfxForm::SetProgressFile(const String& fileName) {
  liProgressFile->SetCaption(fileName.empty() ? String() : L"Extracting " + graphics::QuoteAccelChars(fileName));
}

void TfmSfxForm::ShowError(const String& logText) { Application.HandleException(Exception(logText)); }

}  // namespace sfx
