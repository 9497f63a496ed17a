#include "kwGDIPlusAPI.h"

#include "platform/SyncObjs.h"
#include "platform/SystemLibrary.h"

#include <atomic>

namespace graphics::gdip {

namespace {

std::atomic<int> gReferenceCount{0};
std::atomic<TkwGdiPlusLibrary*> gInstance{nullptr};
platform::TCriticalSection gInstanceLock;

template <class Proc>
bool Resolve(HMODULE module, const char* name, Proc& proc) {
  proc = platform::GetSystemProc<Proc>(module, name);
  return proc != nullptr;
}

}  // namespace

TkwGdiPlusLibrary::TkwGdiPlusLibrary() {
  const UINT oldMode = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  FLibraryHandle = platform::LoadSystemLibrary(L"gdiplus.dll");
  SetErrorMode(oldMode);
  if (FLibraryHandle == nullptr) return;
  TkwGdiPlusAPI& a = FAPI;
  const HMODULE m = FLibraryHandle;
  const bool resolved =
      Resolve(m, "GdiplusStartup", a.GdiplusStartup) && Resolve(m, "GdiplusShutdown", a.GdiplusShutdown) &&
      Resolve(m, "GdipCreateBitmapFromScan0", a.GdipCreateBitmapFromScan0) &&
      Resolve(m, "GdipLoadImageFromStream", a.GdipLoadImageFromStream) &&
      Resolve(m, "GdipDisposeImage", a.GdipDisposeImage) && Resolve(m, "GdipGetImageWidth", a.GdipGetImageWidth) &&
      Resolve(m, "GdipGetImageHeight", a.GdipGetImageHeight) && Resolve(m, "GdipGetImageType", a.GdipGetImageType) &&
      Resolve(m, "GdipGetImagePixelFormat", a.GdipGetImagePixelFormat) &&
      Resolve(m, "GdipGetImageDecodersSize", a.GdipGetImageDecodersSize) &&
      Resolve(m, "GdipGetImageDecoders", a.GdipGetImageDecoders) &&
      Resolve(m, "GdipCreateFromHDC", a.GdipCreateFromHDC) && Resolve(m, "GdipDeleteGraphics", a.GdipDeleteGraphics) &&
      Resolve(m, "GdipIsVisibleRect", a.GdipIsVisibleRect) &&
      Resolve(m, "GdipGetPixelOffsetMode", a.GdipGetPixelOffsetMode) &&
      Resolve(m, "GdipSaveGraphics", a.GdipSaveGraphics) && Resolve(m, "GdipRestoreGraphics", a.GdipRestoreGraphics) &&
      Resolve(m, "GdipSetClipRect", a.GdipSetClipRect) &&
      Resolve(m, "GdipDrawImageRectRect", a.GdipDrawImageRectRect) &&
      Resolve(m, "GdipCreateImageAttributes", a.GdipCreateImageAttributes) &&
      Resolve(m, "GdipDisposeImageAttributes", a.GdipDisposeImageAttributes) &&
      Resolve(m, "GdipSetImageAttributesColorMatrix", a.GdipSetImageAttributesColorMatrix) &&
      Resolve(m, "GdipSetImageAttributesWrapMode", a.GdipSetImageAttributesWrapMode) &&
      Resolve(m, "GdipCreateSolidFill", a.GdipCreateSolidFill) &&
      Resolve(m, "GdipCreateLineBrushFromRectI", a.GdipCreateLineBrushFromRectI) &&
      Resolve(m, "GdipDeleteBrush", a.GdipDeleteBrush) && Resolve(m, "GdipFillRectangleI", a.GdipFillRectangleI);
  if (!resolved) return;
  // No background thread: the hook pair runs GDI+'s background work on this thread instead.
  const GdiplusStartupInput input{1, nullptr, TRUE, FALSE};
  if (a.GdiplusStartup(&FToken, &input, &FStartupOutput) != Ok) {
    FStartupOutput = {};
    return;
  }
  if (FStartupOutput.NotificationHook == nullptr || FStartupOutput.NotificationHook(&FHookToken) != Ok) {
    a.GdiplusShutdown(FToken);
    FStartupOutput = {};
    return;
  }
  FIsLoaded = true;
}

TkwGdiPlusLibrary::~TkwGdiPlusLibrary() {
  if (FIsLoaded) {
    FStartupOutput.NotificationUnhook(FHookToken);
    FAPI.GdiplusShutdown(FToken);
  }
  if (FLibraryHandle != nullptr) FreeLibrary(FLibraryHandle);
}

TkwGdiPlusLibrary* TkwGdiPlusLibrary::Acquire() {
  platform::TCriticalSectionGuard guard(gInstanceLock);
  if (gReferenceCount.fetch_add(1) == 0) gInstance = new TkwGdiPlusLibrary();
  return gInstance;
}

void TkwGdiPlusLibrary::Release() {
  platform::TCriticalSectionGuard guard(gInstanceLock);
  if (gReferenceCount.load() == 0) return;
  if (gReferenceCount.fetch_sub(1) == 1) delete gInstance.exchange(nullptr);
}

TkwGdiPlusLibrary* TkwGdiPlusLibrary::Instance() { return gInstance.load(); }

const TkwGdiPlusAPI* GdiPlus() {
  const TkwGdiPlusLibrary* library = TkwGdiPlusLibrary::Instance();
  return library != nullptr && library->IsLoaded() ? &library->API() : nullptr;
}

}  // namespace graphics::gdip
