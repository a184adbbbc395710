// The fourteen exports of tovira.dll, named through their declarations in tovira.h, so a name that
// is not declared there does not compile.
#pragma once

#define TOVIRA_API
#include "tovira.h"

#include <iterator>

namespace tovira::check {

#define TOVIRA_CHECK_EXPORT(name) (static_cast<void>(sizeof(&name)), #name)

inline constexpr const char* kToviraExports[] = {
    TOVIRA_CHECK_EXPORT(LoadAddress),   TOVIRA_CHECK_EXPORT(InItConfig),    TOVIRA_CHECK_EXPORT(PrintData),
    TOVIRA_CHECK_EXPORT(Print2dData),   TOVIRA_CHECK_EXPORT(Unloaddll),     TOVIRA_CHECK_EXPORT(Initconfigini),
    TOVIRA_CHECK_EXPORT(Add),           TOVIRA_CHECK_EXPORT(PrintDataLine), TOVIRA_CHECK_EXPORT(PrintBarCode),
    TOVIRA_CHECK_EXPORT(PrintQRCode),   TOVIRA_CHECK_EXPORT(FreeLine),      TOVIRA_CHECK_EXPORT(TSCWinPrintln),
    TOVIRA_CHECK_EXPORT(TSCWinPrintPage), TOVIRA_CHECK_EXPORT(TSCInit),
};
static_assert(std::size(kToviraExports) == 14);

#undef TOVIRA_CHECK_EXPORT

}  // namespace tovira::check
