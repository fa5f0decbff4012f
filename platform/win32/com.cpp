// The COM apartment: only its bookkeeping, as no COM object exists here.
#include "win32/windows.h"

namespace {

thread_local int initCount = 0;
thread_local DWORD apartmentMode = 0;

}  // namespace

HRESULT CoInitializeEx(LPVOID, DWORD mode) {
    if (initCount > 0) {
        if (mode != apartmentMode) return RPC_E_CHANGED_MODE;
        ++initCount;
        return S_FALSE;
    }
    apartmentMode = mode;
    initCount = 1;
    return S_OK;
}

void CoUninitialize() {
    if (initCount > 0) --initCount;
}
