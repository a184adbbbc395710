// The entries of POSDLL.dll, the receipt printer library, each written once, in binding order.
// ENTRY(name, result, parameters, arguments): the called entries carry the signature the facade
// calls them with, and the names of their parameters as an argument list; the entries that are
// only bound (a load needs them present) take no arguments. This list generates the typedefs, the
// ReceiptApi table, the names, the binding loop and the simulated library's exports; the build reads
// the names from here too (each row starts a line with "ENTRY(").
#pragma once

#include <cstdint>

#define TOVIRA_RECEIPT_ENTRIES(ENTRY)                                                                \
  ENTRY(POS_Open, int32_t, (const char* name, int32_t baudRate, int32_t dataBits,                    \
        int32_t stopBits, int32_t parity, int32_t connection),                                       \
        (name, baudRate, dataBits, stopBits, parity, connection))                                    \
  ENTRY(POS_Close, int32_t, (), ())                                                                  \
  ENTRY(POS_Reset, int32_t, (), ())                                                                  \
  ENTRY(POS_SetMode, int32_t, (int32_t mode), (mode))                                                \
  ENTRY(POS_SetMotionUnit, int32_t, (int32_t horizontal, int32_t vertical),                          \
        (horizontal, vertical))                                                                      \
  ENTRY(POS_SetCharSetAndCodePage, int32_t, (), ())                                                  \
  ENTRY(POS_FeedLine, int32_t, (), ())                                                               \
  ENTRY(POS_SetLineSpacing, int32_t, (int32_t spacing), (spacing))                                   \
  ENTRY(POS_SetRightSpacing, int32_t, (int32_t spacing), (spacing))                                  \
  ENTRY(POS_PreDownloadBmpToRAM, int32_t, (), ())                                                    \
  ENTRY(POS_PreDownloadBmpsToFlash, int32_t, (), ())                                                 \
  ENTRY(POS_QueryStatus, int32_t, (), ())                                                            \
  ENTRY(POS_QueryStatusLPT, int32_t, (), ())                                                         \
  ENTRY(POS_S_BarcodeQR, int32_t, (int32_t port, const char* text, int32_t param2,                   \
        int32_t param3, int32_t param1, int32_t reserved1, int32_t length, int32_t reserved2),       \
        (port, text, param2, param3, param1, reserved1, length, reserved2))                          \
  ENTRY(POS_S_SetAlignMode, int32_t, (int32_t mode), (mode))                                         \
  ENTRY(POS_PL_BarcodeQR, int32_t, (), ())                                                           \
  ENTRY(POS_S_BarcodePDF417, int32_t, (), ())                                                        \
  ENTRY(POS_PL_BarcodePDF417, int32_t, (), ())                                                       \
  ENTRY(POS_RTQueryStatus, int32_t, (), ())                                                          \
  ENTRY(POS_RTQueryStatusLPT, int32_t, (), ())                                                       \
  ENTRY(POS_NETQueryStatus, int32_t, (), ())                                                         \
  ENTRY(POS_KickOutDrawer, int32_t, (), ())                                                          \
  ENTRY(POS_CutPaper, int32_t, (int32_t mode, int32_t distance), (mode, distance))                   \
  ENTRY(POS_StartDoc, int32_t, (), ())                                                               \
  ENTRY(POS_EndDoc, int32_t, (), ())                                                                 \
  ENTRY(POS_EndSaveFile, int32_t, (), ())                                                            \
  ENTRY(POS_BeginSaveFile, int32_t, (), ())                                                          \
  ENTRY(POS_S_SetAreaWidth, int32_t, (), ())                                                         \
  ENTRY(POS_S_TextOut, int32_t, (const char* text, int32_t originX, int32_t widthTimes,              \
        int32_t heightTimes, int32_t fontType, int32_t fontStyle),                                   \
        (text, originX, widthTimes, heightTimes, fontType, fontStyle))                               \
  ENTRY(POS_S_DownloadAndPrintBmp, int32_t, (), ())                                                  \
  ENTRY(POS_S_PrintBmpInRAM, int32_t, (), ())                                                        \
  ENTRY(POS_S_PrintBmpInFlash, int32_t, (), ())                                                      \
  ENTRY(POS_S_SetBarcode, int32_t, (const char* data, int32_t originX, int32_t type,                 \
        int32_t moduleWidth, int32_t height, int32_t hriFont, int32_t hriPosition,                   \
        int32_t length),                                                                             \
        (data, originX, type, moduleWidth, height, hriFont, hriPosition, length))                    \
  ENTRY(POS_PL_SetArea, int32_t, (), ())                                                             \
  ENTRY(POS_PL_TextOut, int32_t, (), ())                                                             \
  ENTRY(POS_PL_DownloadAndPrintBmp, int32_t, (), ())                                                 \
  ENTRY(POS_PL_PrintBmpInRAM, int32_t, (), ())                                                       \
  ENTRY(POS_PL_SetBarcode, int32_t, (), ())                                                          \
  ENTRY(POS_PL_Print, int32_t, (), ())                                                               \
  ENTRY(POS_PL_Clear, int32_t, (), ())                                                               \
  ENTRY(POS_WriteFile, int32_t, (), ())                                                              \
  ENTRY(POS_ReadFile, int32_t, (), ())                                                               \
  ENTRY(POS_SetHandle, int32_t, (), ())                                                              \
  ENTRY(POS_GetVersionInfo, int32_t, (), ())
