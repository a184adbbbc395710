// A printer's network side for the tests: listens on 127.0.0.1 at a port of the system's
// choosing, takes every connection in turn, keeps every byte received, and answers the real-time
// status queries with the status it is given: a receipt printer's DLE EOT 1, 2 and 4, a label
// printer's <ESC>!? (TSPL). Fault modes: it never reads (stall), or closes its first connection
// after a number of bytes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tovira::test {

class LoopbackPeer {
 public:
  enum class Mode { Read, Stall, CloseAfter, NoAnswer };
  // Listens at once; mode applies to every connection (CloseAfter: closeAfter bytes of the first).
  explicit LoopbackPeer(Mode mode = Mode::Read, size_t closeAfter = 0);
  ~LoopbackPeer();
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  uint16_t Port() const { return port_; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

  // The answers to DLE EOT 1, 2 and 4 (a printer at rest: 0x12 0x12 0x12).
  void SetStatus(uint8_t printer, uint8_t offlineCause, uint8_t paperSensor);
  static constexpr uint8_t kPaperEndSensor = 0x72;    // DLE EOT 4: paper end
  static constexpr uint8_t kCoverOpenCause = 0x16;    // DLE EOT 2: cover open
  static constexpr uint8_t kOfflinePrinter = 0x1A;    // DLE EOT 1: offline
  // The answer to a label printer's <ESC>!? (TSPL; 0x00 ready, 0x04 paper out, 0x01 head open...).
  void SetLabelStatus(uint8_t status);

  // The bytes received on each connection, once at least connections have been made and every one
  // has been closed (or after timeoutMs).
  std::vector<std::string> Received(size_t connections = 1, int32_t timeoutMs = 5000);
  // All connections' bytes, joined.
  std::string AllReceived(size_t connections = 1, int32_t timeoutMs = 5000);
  // The connections accepted so far, waiting up to timeoutMs for at least atLeast of them.
  int32_t Connections(size_t atLeast = 0, int32_t timeoutMs = 2000);

 private:
  void Serve();
  void ServeConnection(intptr_t socket, size_t index);

  Mode mode_;
  size_t closeAfter_;
  intptr_t listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> received_;
  int32_t open_ = 0;
  uint8_t status_[3] = {0x12, 0x12, 0x12};
  uint8_t labelStatus_ = 0x00;
  std::thread thread_;
};

}  // namespace tovira::test
