// The GDI+ flat API, loaded from System32 at run time (a static import of gdiplus.dll would
// load a planted copy from the executable's folder). One shared, reference-counted library.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <cstdint>

namespace graphics::gdip {

using GpStatus = int;
using ARGB = std::uint32_t;
struct GpImage;
struct GpGraphics;
struct GpImageAttributes;
struct GpBrush;

constexpr GpStatus Ok = 0;
constexpr int PixelFormat32bppRGB = 0x22009;
constexpr int PixelFormat32bppARGB = 0x26200A;
constexpr int PixelFormat32bppPARGB = 0xE200B;
constexpr int UnitPixel = 2;
constexpr int ImageTypeBitmap = 1;
constexpr int ImageTypeMetafile = 2;
constexpr int PixelOffsetModeHalf = 4;
constexpr int WrapModeTile = 0;
constexpr int WrapModeTileFlipXY = 3;
constexpr int ColorAdjustTypeBitmap = 1;
constexpr int CombineModeIntersect = 1;
constexpr int LinearGradientModeHorizontal = 0;
constexpr int LinearGradientModeVertical = 1;

struct GpRect {
  INT X, Y, Width, Height;
};

struct ColorMatrix {
  float m[5][5];
};

using NotificationHookProc = GpStatus(WINAPI*)(ULONG_PTR* token);
using NotificationUnhookProc = void(WINAPI*)(ULONG_PTR token);

struct GdiplusStartupInput {
  UINT32 GdiplusVersion;
  void* DebugEventCallback;
  BOOL SuppressBackgroundThread;
  BOOL SuppressExternalCodecs;
};

struct GdiplusStartupOutput {
  NotificationHookProc NotificationHook;
  NotificationUnhookProc NotificationUnhook;
};

struct ImageCodecInfo {
  CLSID Clsid;
  GUID FormatID;
  const WCHAR* CodecName;
  const WCHAR* DllName;
  const WCHAR* FormatDescription;
  const WCHAR* FilenameExtension;
  const WCHAR* MimeType;
  DWORD Flags;
  DWORD Version;
  DWORD SigCount;
  DWORD SigSize;
  const BYTE* SigPattern;
  const BYTE* SigMask;
};

#if defined(__i386__)
// GDI+'s own layouts on the product's 32-bit build.
static_assert(sizeof(GdiplusStartupInput) == 16);
static_assert(sizeof(GdiplusStartupOutput) == 8);
static_assert(sizeof(ImageCodecInfo) == 76);
static_assert(sizeof(ColorMatrix) == 100);
static_assert(sizeof(GpRect) == 16);
#endif

// The entry points this library uses, every one WINAPI.
struct TkwGdiPlusAPI {
  GpStatus(WINAPI* GdiplusStartup)(ULONG_PTR*, const GdiplusStartupInput*, GdiplusStartupOutput*);
  void(WINAPI* GdiplusShutdown)(ULONG_PTR);
  GpStatus(WINAPI* GdipCreateBitmapFromScan0)(INT, INT, INT, INT, BYTE*, GpImage**);
  GpStatus(WINAPI* GdipLoadImageFromStream)(IStream*, GpImage**);
  GpStatus(WINAPI* GdipDisposeImage)(GpImage*);
  GpStatus(WINAPI* GdipGetImageWidth)(GpImage*, UINT*);
  GpStatus(WINAPI* GdipGetImageHeight)(GpImage*, UINT*);
  GpStatus(WINAPI* GdipGetImageType)(GpImage*, int*);
  GpStatus(WINAPI* GdipGetImagePixelFormat)(GpImage*, int*);
  GpStatus(WINAPI* GdipGetImageDecodersSize)(UINT*, UINT*);
  GpStatus(WINAPI* GdipGetImageDecoders)(UINT, UINT, ImageCodecInfo*);
  GpStatus(WINAPI* GdipCreateFromHDC)(HDC, GpGraphics**);
  GpStatus(WINAPI* GdipDeleteGraphics)(GpGraphics*);
  GpStatus(WINAPI* GdipIsVisibleRect)(GpGraphics*, float, float, float, float, BOOL*);
  GpStatus(WINAPI* GdipGetPixelOffsetMode)(GpGraphics*, int*);
  GpStatus(WINAPI* GdipSaveGraphics)(GpGraphics*, UINT*);
  GpStatus(WINAPI* GdipRestoreGraphics)(GpGraphics*, UINT);
  GpStatus(WINAPI* GdipSetClipRect)(GpGraphics*, float, float, float, float, int);
  GpStatus(WINAPI* GdipDrawImageRectRect)(GpGraphics*, GpImage*, float, float, float, float, float, float, float,
                                          float, int, const GpImageAttributes*, void*, void*);
  GpStatus(WINAPI* GdipCreateImageAttributes)(GpImageAttributes**);
  GpStatus(WINAPI* GdipDisposeImageAttributes)(GpImageAttributes*);
  GpStatus(WINAPI* GdipSetImageAttributesColorMatrix)(GpImageAttributes*, int, BOOL, const ColorMatrix*,
                                                      const ColorMatrix*, int);
  GpStatus(WINAPI* GdipSetImageAttributesWrapMode)(GpImageAttributes*, int, ARGB, BOOL);
  GpStatus(WINAPI* GdipCreateSolidFill)(ARGB, GpBrush**);
  GpStatus(WINAPI* GdipCreateLineBrushFromRectI)(const GpRect*, ARGB, ARGB, int, int, GpBrush**);
  GpStatus(WINAPI* GdipDeleteBrush)(GpBrush*);
  GpStatus(WINAPI* GdipFillRectangleI)(GpGraphics*, GpBrush*, INT, INT, INT, INT);
};

// Loaded, resolved and started at the first Acquire; shut down and freed at the last Release.
class TkwGdiPlusLibrary {
 public:
  static TkwGdiPlusLibrary* Acquire();
  static void Release();
  // The shared instance while someone holds it, else null.
  static TkwGdiPlusLibrary* Instance();

  bool IsLoaded() const { return FIsLoaded; }
  const TkwGdiPlusAPI& API() const { return FAPI; }

 private:
  TkwGdiPlusLibrary();
  ~TkwGdiPlusLibrary();

  HMODULE FLibraryHandle = nullptr;
  bool FIsLoaded = false;
  ULONG_PTR FToken = 0;
  ULONG_PTR FHookToken = 0;
  GdiplusStartupOutput FStartupOutput{};
  TkwGdiPlusAPI FAPI{};
};

// The API of the shared library when it is loaded, else null.
const TkwGdiPlusAPI* GdiPlus();

}  // namespace graphics::gdip
