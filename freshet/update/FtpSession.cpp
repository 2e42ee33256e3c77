/*
 * Runs one FTP session over a single libcurl easy handle that lives as long as the object, so
 * later transfers can reuse its connection. The constructor sets the options that hold throughout,
 * while Connect, ChangeDir and Fetch set URL, body switch and write callback anew before each
 * transfer. ChangeDir stores the folder that Fetch puts before a file name and Connect clears it,
 * so the order is Connect, ChangeDir, Fetch. libcurl's callbacks and Fetch share the Impl, and
 * Outcome turns libcurl's code and the stop flag into a Result. Free helpers parse the server text
 * and inspect the netrc.
 */
#include "FtpSession.h"

#include <curl/curl.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

namespace freshet {

namespace {

// Each constructor calls this; call_once keeps sessions made on several threads from initialising
// libcurl at the same time.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Escapes each part between slashes by itself, since escaping the whole path would turn the
// separators into %2F. "bin/a b.z" becomes "bin/a%20b.z", and "name/" keeps its last slash because
// an empty part follows it.
std::string Escape(CURL* curl, const std::string& path) {
  std::string out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    const std::string part = path.substr(start, slash - start);
    char* escaped = curl_easy_escape(curl, part.c_str(), static_cast<int>(part.size()));
    out += escaped ? escaped : "";
    curl_free(escaped);
    if (slash == std::string::npos) break;
    out += '/';
    start = slash + 1;
  }
  return out;
}

}  // namespace

// host and port are overwritten even when the answer is false, so the result must be looked at
// first. "srv:2121" is split at the last colon and the port grows 2, 21, 212, 2121.
bool ParseServer(const std::string& text, std::string& host, int& port) {
  const auto colon = text.rfind(':');
  host = text;
  port = 21;
  if (colon == std::string::npos) return !host.empty();
  host = text.substr(0, colon);
  const std::string digits = text.substr(colon + 1);
  // At most five digits keep the sum at or below 99999, so the int cannot overflow; the range
  // check at the end then turns away 0 or 70000.
  if (host.empty() || digits.empty() || digits.size() > 5) return false;
  port = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    port = port * 10 + (c - '0');
  }
  return port >= 1 && port <= 65535;
}

bool ReadableByOthers(const std::string& path) {
  struct stat st {};
  // The mask 077 takes in each permission bit of group and others: 0640 gives true, 0600 false. A
  // file that cannot be examined gives false.
  return ::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0;
}

// Reads the file as words separated by white space. Login and password may come in either order,
// because they are judged together after the loop; an entry without a login suits any user, and a
// file that cannot be opened gives false.
bool NetrcHasPassword(const std::string& path, const std::string& host, const std::string& user) {
  std::ifstream in(path);
  std::string token;
  bool inEntry = false, done = false;
  std::string login;
  bool password = false;
  // The first entry of the host (or the default entry) is the one used.
  auto finish = [&] {
    if (inEntry) done = true;
    inEntry = false;
  };
  while (!done && in >> token) {
    if (token == "machine") {
      finish();
      std::string name;
      in >> name;
      // finish() has set done if the host's entry just ended, so a second entry for the same host
      // is not entered.
      inEntry = !done && name == host;
    } else if (token == "default") {
      finish();
      inEntry = !done;
    } else if (token == "login" && inEntry) {
      in >> login;
    } else if (token == "password" && inEntry) {
      in >> token;
      // The value was read into token and is dropped here, so a password spelt like a keyword is
      // not taken for one.
      password = true;
    } else if (token == "macdef") {
      finish();
    }
  }
  return password && (login.empty() || login == user);
}

// libcurl holds this object's address as callback data and writes into errorBuffer, so it must not
// move or go away while the handle exists.
struct FtpSession::Impl {
  CURL* curl = nullptr;
  std::string base;    // ftp://host:port/
  std::string folder;  // the current folder, "" or "name/"
  // Points to the caller's flag, which has to outlive the session.
  const std::atomic<bool>* stop = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  // The fetch in progress.
  std::FILE* file = nullptr;
  std::string localPath;
  // Tells a local file error from a stop by onPiece; both reach Fetch as CURLE_WRITE_ERROR.
  bool localFailed = false;
  std::size_t bytes = 0;
  const std::function<bool(std::size_t)>* onPiece = nullptr;

  // A result other than 0 makes libcurl abort. It also asks while no data flows, so a stop works
  // during a stalled transfer.
  static int OnProgress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Impl*>(data)->stop->load() ? 1 : 0;
  }

  // Any return value other than length ends the transfer with CURLE_WRITE_ERROR. Opening the file
  // here rather than in Fetch leaves an existing local file untouched when the transfer fails
  // before data comes.
  static std::size_t OnWrite(char* p, std::size_t size, std::size_t n, void* data) {
    auto* self = static_cast<Impl*>(data);
    const std::size_t length = size * n;
    if (self->stop->load()) return 0;
    if (self->file == nullptr) {
      self->file = std::fopen(self->localPath.c_str(), "wb");
      if (self->file == nullptr) {
        self->localFailed = true;
        return 0;
      }
    }
    if (std::fwrite(p, 1, length, self->file) != length) {
      self->localFailed = true;
      return 0;
    }
    // Counted before onPiece is asked, so the piece at which it says stop is included.
    self->bytes += length;
    if (self->onPiece && !(*self->onPiece)(length)) return 0;
    return length;
  }

  static std::size_t Discard(char*, std::size_t size, std::size_t n, void*) { return size * n; }
};

FtpSession::FtpSession(const FtpSettings& s, bool passive, const std::atomic<bool>& stop,
                       const std::string& password, bool useNetrc)
    : impl_(std::make_unique<Impl>()) {
  GlobalInit();
  impl_->stop = &stop;
  impl_->base = "ftp://" + s.host + ":" + std::to_string(s.port) + "/";
  CURL* c = impl_->curl = curl_easy_init();
  // The constructor cannot report this; Connect finds the null handle and fails with a text.
  if (c == nullptr) return;
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, impl_->errorBuffer);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, FtpSettings::kConnectTimeoutMs);
  // Together with the next option: less than 1 byte per second for 60 seconds ends the transfer as
  // timed out.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, FtpSettings::kLowSpeedSeconds);
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, FtpSettings::kBufferSize);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // libcurl has progress switched off by default and would then not call OnProgress.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Impl::OnProgress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, impl_.get());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
  // CURLUSESSL_TRY goes on without encryption when the server offers no TLS; CURLUSESSL_ALL fails
  // instead.
  curl_easy_setopt(c, CURLOPT_USE_SSL, s.requireTls ? CURLUSESSL_ALL : CURLUSESSL_TRY);
  if (passive) {
    curl_easy_setopt(c, CURLOPT_FTPPORT, nullptr);
  } else {
    // "-" asks for active mode with this machine's own address; null above means passive mode.
    curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
  }
  // Type 0, or 3 without a name, sets nothing, which leaves libcurl to read the proxy from the
  // environment.
  if (s.proxyType == 1) {
    curl_easy_setopt(c, CURLOPT_PROXY, "");
  } else if (s.proxyType == 3 && !s.proxyName.empty()) {
    curl_easy_setopt(c, CURLOPT_PROXY, s.proxyName.c_str());
  }
  // With the netrc, libcurl takes the user and the password from the
  // host's entry (whose login the caller matched with the user).
  if (!s.user.empty() && !useNetrc) curl_easy_setopt(c, CURLOPT_USERNAME, s.user.c_str());
  if (!password.empty()) {
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.c_str());
  } else if (useNetrc) {
    curl_easy_setopt(c, CURLOPT_NETRC, static_cast<long>(CURL_NETRC_REQUIRED));
    curl_easy_setopt(c, CURLOPT_NETRC_FILE, s.netrcPath.c_str());
  }
}

FtpSession::~FtpSession() {
  if (impl_->curl) curl_easy_cleanup(impl_->curl);
}

namespace {

// Success is tested before the stop flag, so a transfer that finished counts even if a stop came
// meanwhile. error and codeText change on Failed alone; after Ok or Stopped they still hold the
// earlier failure.
FtpSession::Result Outcome(CURLcode code, const char* buffer, const std::atomic<bool>& stop,
                           std::string& error, std::string& codeText) {
  if (code == CURLE_OK) return FtpSession::Result::Ok;
  if (stop.load()) return FtpSession::Result::Stopped;
  error = buffer[0] ? buffer : curl_easy_strerror(code);
  if (error.size() > 549) error.resize(549);
  codeText = curl_easy_strerror(code);
  return FtpSession::Result::Failed;
}

}  // namespace

FtpSession::Result FtpSession::Connect() {
  CURL* c = impl_->curl;
  if (c == nullptr) {
    error_ = "libcurl cannot be initialised";
    return Result::Failed;
  }
  CURLcode code = CURLE_OK;
  for (int attempt = 0; attempt < FtpSettings::kConnectTries; ++attempt) {
    // Emptied before each try, so Outcome cannot pick up the text of an earlier one.
    impl_->errorBuffer[0] = '\0';
    curl_easy_setopt(c, CURLOPT_URL, impl_->base.c_str());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Impl::Discard);
    code = curl_easy_perform(c);
    // Another try is worth it just for a connection that failed or timed out; a refused log-in,
    // for example, ends the loop at once.
    if (code != CURLE_COULDNT_CONNECT && code != CURLE_OPERATION_TIMEDOUT) break;
    if (impl_->stop->load()) break;
  }
  impl_->folder.clear();
  return Outcome(code, impl_->errorBuffer, *impl_->stop, error_, codeText_);
}

// "/Merulin3_z" becomes "Merulin3_z/": the base already ends in a slash, and the closing one makes
// libcurl treat the path as a folder. If the change fails, the former folder stays current.
FtpSession::Result FtpSession::ChangeDir(const std::string& remoteFolder) {
  std::string folder = remoteFolder;
  while (!folder.empty() && folder.front() == '/') folder.erase(0, 1);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  CURL* c = impl_->curl;
  impl_->errorBuffer[0] = '\0';
  const std::string url = impl_->base + Escape(c, folder);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Impl::Discard);
  const Result r = Outcome(curl_easy_perform(c), impl_->errorBuffer, *impl_->stop, error_, codeText_);
  if (r == Result::Ok) impl_->folder = folder;
  return r;
}

FtpSession::Result FtpSession::Fetch(const std::string& remoteName, const std::string& localPath,
                                     const std::function<bool(std::size_t)>& onPiece,
                                     std::size_t& bytes) {
  CURL* c = impl_->curl;
  impl_->errorBuffer[0] = '\0';
  impl_->file = nullptr;
  impl_->localPath = localPath;
  impl_->localFailed = false;
  impl_->bytes = 0;
  impl_->onPiece = &onPiece;
  const std::string url = impl_->base + Escape(c, impl_->folder + remoteName);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Undoes the setting of Connect and ChangeDir, with which no content would be transferred.
  curl_easy_setopt(c, CURLOPT_NOBODY, 0L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Impl::OnWrite);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, impl_.get());
  const CURLcode code = curl_easy_perform(c);
  impl_->onPiece = nullptr;
  bool closed = true;
  // fclose writes out what is still buffered, so a full disk may show up here first.
  if (impl_->file) closed = std::fclose(impl_->file) == 0;
  impl_->file = nullptr;
  bytes = impl_->bytes;
  missing_ = code == CURLE_REMOTE_FILE_NOT_FOUND;
  // Must come before the test for CURLE_WRITE_ERROR, or a full disk would be reported as a stop.
  if (impl_->localFailed || !closed) return Result::LocalFileFailed;
  if (code == CURLE_WRITE_ERROR && !impl_->stop->load()) return Result::Stopped;  // onPiece said stop
  return Outcome(code, impl_->errorBuffer, *impl_->stop, error_, codeText_);
}

}  // namespace freshet
