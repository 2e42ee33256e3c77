// One FTP session of an update run over libcurl: log-in, the product's
// folder, and fetching files piece by piece. Every call ends early when the
// run's stop flag is set (libcurl's progress callback asks it).
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace freshet {

struct FtpSettings {
  std::string host;  // host name or address
  int port = 21;
  std::string user;  // empty: anonymous
  bool requireTls = false;
  int proxyType = 0;  // 0 the environment's proxy, 1 none, 3 proxyName
  std::string proxyName;
  std::string netrcPath;  // the user's ~/.netrc

  // The session's fixed options, also written to the run log.
  static constexpr long kConnectTimeoutMs = 30000;
  static constexpr int kConnectTries = 5;
  static constexpr long kLowSpeedSeconds = 60;
  static constexpr long kBufferSize = 16384;
};

// "host" or "host:port" (port 21 when absent); false when the port is not a
// number from 1 to 65535.
bool ParseServer(const std::string& text, std::string& host, int& port);

class FtpSession {
 public:
  enum class Result { Ok, Failed, LocalFileFailed, Stopped };

  // password: used when not empty; useNetrc: libcurl takes the password
  // from settings.netrcPath.
  FtpSession(const FtpSettings& settings, bool passive, const std::atomic<bool>& stop,
             const std::string& password, bool useNetrc);
  ~FtpSession();
  FtpSession(const FtpSession&) = delete;
  FtpSession& operator=(const FtpSession&) = delete;

  // Connects and logs in (up to five tries when the connection cannot be
  // made).
  Result Connect();
  // The product's folder on the server becomes the current one.
  Result ChangeDir(const std::string& remoteFolder);
  // Fetches a file of the current folder ("bin/x.dll.z") into localPath;
  // onPiece gets each piece's size and answers false to stop. bytes gets
  // the number of bytes that came. The local file is made when the first
  // byte arrives.
  Result Fetch(const std::string& remoteName, const std::string& localPath,
               const std::function<bool(std::size_t)>& onPiece, std::size_t& bytes);
  // The last error's text (at most 549 characters, never a password).
  const std::string& ErrorText() const { return error_; }
  // What the last failure was, as libcurl names its kind ("Transferred a
  // partial file"): after a lost connection the detail of ErrorText()
  // often tells only what libcurl tried afterwards.
  const std::string& FailureKind() const { return codeText_; }
  // The last failure was the server's answer that the file is not there
  // (the connection itself stands).
  bool MissingOnServer() const { return missing_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string error_;
  std::string codeText_;
  bool missing_ = false;
};

// Whether the netrc file at path names a password of user for host (its
// "machine" entry or "default"); the password itself is left to libcurl.
bool NetrcHasPassword(const std::string& path, const std::string& host, const std::string& user);
// Whether the file can be read by the group or others.
bool ReadableByOthers(const std::string& path);

}  // namespace freshet
