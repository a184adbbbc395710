/* A host of tovira.dll in C that sees only the shipped header and an import library, as a host
 * developer's program does. It runs the whole calling order once (the same calls as the binding
 * tests' hosts) and tells how each call came out. The package test builds it two ways:
 *   - with MinGW against lib/libtovira.dll.a: it prints one "name = result" line per call and the
 *     version resources of tovira.dll and printdemo.exe as Windows reads them;
 *   - freestanding (TOVIRA_HOST_FREESTANDING), linked by lld-link against the MSVC lib/tovira.lib
 *     with no C runtime at all: its exit code is then the number of the first call whose result was
 *     not the expected one, 0 when all were. */
#include "tovira.h"

#ifndef TOVIRA_HOST_FREESTANDING
#include <stdio.h>
#include <string.h>
#include <windows.h>
#endif

/* Nineteen values: receipt over the printer driver "Receipt Printer" on 80 mm paper, label 40 x 30
 * mm through the TSC library on "Label Printer", logs kept ten days. */
static const char kConfig[] =
    "Receipt Printer|1|80|ALL|LPT1|4|USB-0|192.168.1.50|Label Printer|10|40|30|3|1|0|LPT1|USB-0|"
    "192.168.1.60:9100|4|";
/* 98 bytes: one more than a barcode can hold. */
static const char kLongBarcode[] =
    "12345678901234567890123456789012345678901234567890123456789012345678901234567890123456789012345678";

static int failedCall = 0;
static int callNumber = 0;

static void Report(const char* name, int result, int expected) {
  ++callNumber;
  if (result != expected && failedCall == 0) failedCall = callNumber;
#ifndef TOVIRA_HOST_FREESTANDING
  printf("%s = %d\n", name, result);
  fflush(stdout);
#else
  (void)name;
#endif
}

static void Done(const char* name) {
#ifndef TOVIRA_HOST_FREESTANDING
  printf("%s\n", name);
  fflush(stdout);
#else
  (void)name;
#endif
}

static int RunFullOrder(void) {
  Report("LoadAddress", LoadAddress(), 1);
  Initconfigini(kConfig);
  Done("Initconfigini");
  Report("InItConfig", InItConfig(), 1);
  Report("PrintDataLine", PrintDataLine("欢迎光临", 0, 0, 1, 1), 1);
  Report("PrintDataLine", PrintDataLine("Total 12.50", 0, 8, 1, 1), 1);
  Report("PrintBarCode", PrintBarCode("0123456789", 73, 20, 0, 2, 60, 2), 1);
  Report("PrintBarCode", PrintBarCode(kLongBarcode, 73, 20, 0, 2, 60, 2), 0);
  Report("PrintQRCode", PrintQRCode("https://example.com/r/1", 49, 6, 1), 1);
  /* The simulated printer is scripted to refuse the second QR code. */
  Report("PrintQRCode", PrintQRCode("https://example.com/r/2", 49, 6, 1), 0);
  Report("FreeLine", FreeLine(), 1001);
  PrintData();
  Done("PrintData");
  Report("TSCInit", TSCInit(), 1);
  Report("TSCWinPrintln", TSCWinPrintln(10, 0, 28, 0, 2, 0, 0, "宋体", "草莓果茶大杯", 0.0), 1);
  Report("TSCWinPrintln",
         TSCWinPrintln(10, 0, 24, 0, 2, 2, 0, "宋体", "-加糖加奶油加珍珠加果粒加奶加冰加菜加香蕉加苹果",
                       0.0666665),
         1);
  Report("TSCWinPrintPage", TSCWinPrintPage(), 1);
  Report("Unloaddll", Unloaddll(), 1);
  return failedCall;
}

#ifdef TOVIRA_HOST_FREESTANDING

__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);

/* The entry point of the image: no C runtime starts before it. */
void __stdcall HostEntry(void) { ExitProcess((unsigned int)RunFullOrder()); }

#else

/* Prints "version <file> = <file version> <product version>" from the file's version resource. */
static void ReportVersion(const char* fileName) {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
  char* cut = n > 0 && n < sizeof path ? strrchr(path, '\\') : NULL;
  if (cut == NULL || (size_t)(cut + 1 - path) + strlen(fileName) >= sizeof path) return;
  strcpy(cut + 1, fileName);

  static char block[8192];
  DWORD size = GetFileVersionInfoSizeA(path, NULL);
  VS_FIXEDFILEINFO* fixed = NULL;
  char* product = NULL;
  UINT length = 0;
  if (size == 0 || size > sizeof block || !GetFileVersionInfoA(path, 0, sizeof block, block) ||
      !VerQueryValueA(block, "\\", (void**)&fixed, &length) || length < sizeof *fixed ||
      !VerQueryValueA(block, "\\StringFileInfo\\040904B0\\ProductVersion", (void**)&product, &length)) {
    printf("version %s = none\n", fileName);
    return;
  }
  printf("version %s = %u.%u.%u %s\n", fileName, (unsigned)HIWORD(fixed->dwFileVersionMS),
         (unsigned)LOWORD(fixed->dwFileVersionMS), (unsigned)HIWORD(fixed->dwFileVersionLS), product);
}

int main(void) {
  printf("header = %s\n", TOVIRA_VERSION_STRING);
  ReportVersion("tovira.dll");
  ReportVersion("printdemo.exe");
  fflush(stdout);
  return RunFullOrder();
}

#endif
