// The library entry point: the state record is set up by the loader's static initialisation, so
// the entry point has nothing to do for any notification.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
