#include "sfx/untSfxForm.h"

#include "graphics/kwDPIAwareUtils.h"
#include "sfx/untSFX.h"

#include <commctrl.h>

#include <algorithm>

namespace sfx {

using namespace platform;

namespace {

constexpr int kCancelId = IDCANCEL;
constexpr int kBarSteps = 10000;  // the common control's range is integral

struct Placement {
  int left, top, right, bottom;
};

// The window's design at 96 DPI.
constexpr int kClientWidth = 326, kClientHeight = 238;
constexpr Placement kLogo{12, 12, 314, 105};
constexpr Placement kFileLine{12, 112, 314, 128};
constexpr Placement kProgressLine{12, 135, 314, 151};
constexpr Placement kBar{12, 158, 314, 181};
constexpr Placement kCancel{214, 201, 314, 226};

// The product's logo, a BMP file kept as a resource.
void LoadLogo(graphics::TkwSmartGlyph& logo) {
  const HRSRC resource = FindResourceW(nullptr, L"SFX_LOGO", MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (resource == nullptr) return;
  const auto* bytes = static_cast<const std::uint8_t*>(LockResource(LoadResource(nullptr, resource)));
  TMemoryStream stream;
  stream.WriteBuffer(bytes, SizeofResource(nullptr, resource));
  stream.SetPosition(0);
  logo.LoadFromStream(stream);
}

}  // namespace

TfmSfxForm::TfmSfxForm() {
  const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  SetCaption(L"fmSfxForm");
  SetPosition(TPosition::poScreenCenter);
  const int dpi = graphics::GetWindowDPI(Handle());
  auto scale = [dpi](int v) { return MulDiv(v, dpi, 96); };
  font_ = CreateFontW(-scale(12), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Segoe UI");
  auto child = [&](const wchar_t* cls, const wchar_t* text, DWORD style, const Placement& p, int id) {
    const HWND h = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, scale(p.left), scale(p.top),
                                   scale(p.right - p.left), scale(p.bottom - p.top), Handle(),
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    return h;
  };
  liProgressFile = child(L"STATIC", L"Extracting", SS_LEFTNOWORDWRAP | SS_NOPREFIX, kFileLine, 0);
  lblInstallationProgress = child(L"STATIC", L"Installation progress", SS_LEFTNOWORDWRAP, kProgressLine, 0);
  jmProgressBar1 = child(PROGRESS_CLASSW, L"", 0, kBar, 0);
  btnCancel = child(L"BUTTON", L"Cancel", WS_TABSTOP | BS_PUSHBUTTON, kCancel, kCancelId);
  SendMessageW(jmProgressBar1, PBM_SETRANGE32, 0, kBarSteps);
  LoadLogo(logo_);
  logoRect_ = {scale(kLogo.left), scale(kLogo.top), scale(kLogo.right), scale(kLogo.bottom)};
  SetClientSize(scale(kClientWidth), scale(kClientHeight));
}

TfmSfxForm::~TfmSfxForm() { DeleteObject(font_); }

void TfmSfxForm::FormCreate() {
  const String title = SfxInfo->Config().Values(L"Title");
  if (title.empty()) return;
  SetCaption(title);
  Application.SetTitle(title);
}

void TfmSfxForm::FormShow() { FThread = std::make_unique<TExtractingThread>(this); }

void TfmSfxForm::FormDestroy() {
  if (!FThread) return;
  FThread->Terminate();
  FThread->WaitFor();
  FThread.reset();
}

void TfmSfxForm::btnCancelClick() {
  EnableWindow(btnCancel, FALSE);
  if (FThread) FThread->Terminate();
}

void TfmSfxForm::SetProgress(double position, double maxValue) {
  if (max_ != maxValue) max_ = maxValue;
  position_ = std::clamp(position, 0.0, std::max(max_, 0.0));
  UpdateBar();
}

void TfmSfxForm::UpdateBar() {
  const int step = max_ > 0 ? static_cast<int>(position_ / max_ * kBarSteps) : 0;
  SendMessageW(jmProgressBar1, PBM_SETPOS, static_cast<WPARAM>(step), 0);
}

void TfmSfxForm::SetProgressFile(const String& fileName) {
  SetWindowTextW(liProgressFile, fileName.empty() ? L"" : (L"Extracting " + fileName).c_str());
}

void TfmSfxForm::ShowError(const String& logText) { Application.HandleException(Exception(logText)); }

void TfmSfxForm::PaintLogo() {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(Handle(), &paint);
  const TRect area{logoRect_.left, logoRect_.top, logoRect_.right, logoRect_.bottom};
  // The logo's pixels are meant for 96 DPI: at a higher DPI it is drawn enlarged.
  const int dpi = graphics::GetWindowDPI(Handle());
  const TSize size{MulDiv(logo_.Width(), dpi, 96), MulDiv(logo_.Height(), dpi, 96)};
  logo_.StretchDraw(dc, graphics::GetFitImageRect(area, size, graphics::TjmImageFitMode::ifmFit));
  EndPaint(Handle(), &paint);
}

LRESULT TfmSfxForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PaintLogo();
    return 0;
  }
  if (message == WM_COMMAND && LOWORD(wParam) == kCancelId && IsWindowEnabled(btnCancel)) {
    btnCancelClick();
    return 0;
  }
  return TForm::WndProc(message, wParam, lParam);
}

}  // namespace sfx
