// An engine library that loads but lacks the engine's entry point: what a
// damaged or foreign file at the runtime's place looks like to a loader.
#include <windows.h>

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE EngineVersionOnly() { return S_OK; }
