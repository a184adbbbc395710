// The entries of bpladll.dll, the BPLA label printer library, each written once, in binding order.
// ENTRY(name, result, parameters, arguments), as in receipt_entries.h.
#pragma once

#include <cstdint>

#define TOVIRA_BPLA_ENTRIES(ENTRY)                                                                   \
  ENTRY(BPLA_SetSaveFile, int32_t, (), ())                                                           \
  ENTRY(BPLA_GetVersion, int32_t, (), ())                                                            \
  ENTRY(BPLA_OpenCom, int32_t, (), ())                                                               \
  ENTRY(BPLA_OpenComEx, int32_t, (), ())                                                             \
  ENTRY(BPLA_CloseCom, int32_t, (), ())                                                              \
  ENTRY(BPLA_OpenLpt, int32_t, (), ())                                                               \
  ENTRY(BPLA_CloseLpt, int32_t, (), ())                                                              \
  ENTRY(BPLA_OpenLptByAPI, int32_t, (), ())                                                          \
  ENTRY(BPLA_CloseLptByAPI, int32_t, (), ())                                                         \
  ENTRY(BPLA_OpenNetPort, int32_t, (const char* address, int32_t port), (address, port))             \
  ENTRY(BPLA_CloseNetPort, int32_t, (), ())                                                          \
  ENTRY(BPLA_OpenUsb, int32_t, (), ())                                                               \
  ENTRY(BPLA_OpenUsbByID, int32_t, (), ())                                                           \
  ENTRY(BPLA_CloseUsb, int32_t, (), ())                                                              \
  ENTRY(BPLA_EnumUsbPrn, int32_t, (), ())                                                            \
  ENTRY(BPLA_OpenUsbPrn, int32_t, (), ())                                                            \
  ENTRY(BPLA_CloseUsbPrn, int32_t, (), ())                                                           \
  ENTRY(BPLA_SetTimeOut, int32_t, (), ())                                                            \
  ENTRY(BPLA_SetTimeOutEx, int32_t, (), ())                                                          \
  ENTRY(BPLA_OpenPrinterDriver, int32_t, (const char* printerName), (printerName))                   \
  ENTRY(BPLA_ClosePrinterDriver, int32_t, (), ())                                                    \
  ENTRY(BPLA_StartDoc, int32_t, (), ())                                                              \
  ENTRY(BPLA_EndDoc, int32_t, (), ())                                                                \
  ENTRY(BPLA_SendCommand, int32_t, (), ())                                                           \
  ENTRY(BPLA_ReceiveInfo, int32_t, (), ())                                                           \
  ENTRY(BPLA_SendFile, int32_t, (), ())                                                              \
  ENTRY(BPLA_ReceiveFile, int32_t, (), ())                                                           \
  ENTRY(BPLA_DownloadImage, int32_t, (), ())                                                         \
  ENTRY(BPLA_DownloadFont, int32_t, (), ())                                                          \
  ENTRY(BPLA_DownErase, int32_t, (), ())                                                             \
  ENTRY(BPLA_DownEraseAll, int32_t, (), ())                                                          \
  ENTRY(BPLA_Set, int32_t, (int32_t mode, int32_t value1, int32_t value2), (mode, value1, value2))   \
  ENTRY(BPLA_SetSensor, int32_t, (int32_t sensor), (sensor))                                         \
  ENTRY(BPLA_SetPaperLength, int32_t, (), ())                                                        \
  ENTRY(BPLA_SetEnd, int32_t, (int32_t end), (end))                                                  \
  ENTRY(BPLA_ForBack, int32_t, (), ())                                                               \
  ENTRY(BPLA_Reset, int32_t, (), ())                                                                 \
  ENTRY(BPLA_StartArea, int32_t, (int32_t mode, int32_t width, int32_t value3, int32_t value4,       \
        int32_t value5, int32_t value6, int32_t value7, int32_t value8),                             \
        (mode, width, value3, value4, value5, value6, value7, value8))                               \
  ENTRY(BPLA_SetMirror, int32_t, (), ())                                                             \
  ENTRY(BPLA_Print, int32_t, (int32_t sets, int32_t copies, int32_t value3),                         \
        (sets, copies, value3))                                                                      \
  ENTRY(BPLA_SaveLabel, int32_t, (), ())                                                             \
  ENTRY(BPLA_PrintSaveLabel, int32_t, (), ())                                                        \
  ENTRY(BPLA_SetCopy, int32_t, (), ())                                                               \
  ENTRY(BPLA_SetAllMirror, int32_t, (), ())                                                          \
  ENTRY(BPLA_SetAllRotate, int32_t, (), ())                                                          \
  ENTRY(BPLA_PrintLine, int32_t, (), ())                                                             \
  ENTRY(BPLA_PrintBox, int32_t, (), ())                                                              \
  ENTRY(BPLA_PrintCircle, int32_t, (), ())                                                           \
  ENTRY(BPLA_LoadImage, int32_t, (), ())                                                             \
  ENTRY(BPLA_PrintImage, int32_t, (), ())                                                            \
  ENTRY(BPLA_PrintText, int32_t, (), ())                                                             \
  ENTRY(BPLA_PrintTextEx, int32_t, (), ())                                                           \
  ENTRY(BPLA_PrintOut, int32_t, (), ())                                                              \
  ENTRY(BPLA_PrintOutEx, int32_t, (), ())                                                            \
  ENTRY(BPLA_PrintMixText, int32_t, (), ())                                                          \
  ENTRY(BPLA_PrintMixTextEx, int32_t, (), ())                                                        \
  ENTRY(BPLA_PrintMixTextBuild, int32_t, (), ())                                                     \
  ENTRY(BPLA_PrintMixTextCmd, int32_t, (), ())                                                       \
  ENTRY(BPLA_PrintTruetype, int32_t, (), ())                                                         \
  ENTRY(BPLA_PrintTruetypeEx, int32_t, (), ())                                                       \
  ENTRY(BPLA_PrintTruetypeStyle, int32_t, (const char* text, int32_t x, int32_t y,                   \
        const char* faceName, int32_t height1, int32_t height2, int32_t* block, int32_t mode),       \
        (text, x, y, faceName, height1, height2, block, mode))                                       \
  ENTRY(BPLA_PrintBarcode, int32_t, (), ())                                                          \
  ENTRY(BPLA_PrintBarcodeEx, int32_t, (), ())                                                        \
  ENTRY(BPLA_PrintPDF, int32_t, (), ())                                                              \
  ENTRY(BPLA_PrintPDFEx, int32_t, (), ())                                                            \
  ENTRY(BPLA_PrintMaxi, int32_t, (), ())                                                             \
  ENTRY(BPLA_PrintMaxiEx, int32_t, (), ())                                                           \
  ENTRY(BPLA_CheckCom, int32_t, (), ())                                                              \
  ENTRY(BPLA_CheckStatus, int32_t, (), ())                                                           \
  ENTRY(BPLA_CheckCut, int32_t, (), ())                                                              \
  ENTRY(BPLA_PrintQR, int32_t, (), ())
