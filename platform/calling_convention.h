// Calling conventions of the run-time libraries: the printer libraries' entries are stdcall (the
// callee removes the arguments), WriteLog is variadic cdecl. Only 32-bit Windows tells them apart.
#pragma once

#if defined(_WIN32) && !defined(_WIN64)
#define TOVIRA_VENDOR_CALL __stdcall
#define TOVIRA_CDECL __cdecl
#else
#define TOVIRA_VENDOR_CALL
#define TOVIRA_CDECL
#endif
