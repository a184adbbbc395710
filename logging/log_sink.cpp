#include "logging/log_sink.h"

namespace tovira {
namespace {

WriteLogEntry boundEntry = nullptr;

}  // namespace

void BindLogSink(WriteLogEntry entry) { boundEntry = entry; }

WriteLogEntry LogSinkEntry() { return boundEntry; }

}  // namespace tovira
