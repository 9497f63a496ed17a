// The library's own error classes.
#pragma once

#include "platform/SysUtils.h"

namespace graphics {

using platform::Exception;

PLATFORM_ERROR_CLASS(EkwException, Exception);
PLATFORM_ERROR_CLASS(EkwGdipException, EkwException);

}  // namespace graphics
