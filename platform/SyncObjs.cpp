/*
 * Wraps the system's critical section: initialised on construction, deleted on destruction, with
 * Enter and Leave passed straight through.
 */
#include "SyncObjs.h"

namespace platform {

TCriticalSection::TCriticalSection() { InitializeCriticalSection(&section_); }

TCriticalSection::~TCriticalSection() { DeleteCriticalSection(&section_); }

void TCriticalSection::Enter() { EnterCriticalSection(&section_); }

void TCriticalSection::Leave() { LeaveCriticalSection(&section_); }

}  // namespace platform
