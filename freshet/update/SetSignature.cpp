/*
 * Makes and checks the signed hash list of an update set with libsodium. SignSet hashes the
 * configuration and the record's transfer files, builds the text line by line and signs it. Load
 * goes the other way: it verifies the signature over the same bytes before it takes a hash from
 * the lines, and Matches then compares a file on disk with the stored hash. Load has to succeed
 * before Matches or Lists can answer true. Both directions depend on one exact layout, so a
 * changed header, tag or line form must be changed on both sides.
 */
#include "SetSignature.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "../config/SetupRecord.h"
#include "../config/XmlEngine.h"
#include "FileOps.h"

namespace freshet {

namespace {

constexpr const char* kHeader = "FRESHET-SIG 1\n";
constexpr const char* kSignatureTag = "SIGNATURE ";

// sodium_init gives 1 when it has already run, so each entry point may call this again.
bool Init() { return sodium_init() >= 0; }

std::string ToHex(const unsigned char* p, std::size_t n) {
  // sodium_bin2hex also writes a closing zero byte, hence the extra place that is cut off
  // afterwards.
  std::string hex(n * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), p, n);
  hex.resize(n * 2);
  return hex;
}

// Accepts exactly n * 2 hex digits, 64 for a public key, once line ends and blanks at the end are
// dropped; the key files end in a newline.
bool FromHex(std::string_view hex, unsigned char* out, std::size_t n) {
  while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r' || hex.back() == ' '))
    hex.remove_suffix(1);
  std::size_t len = 0;
  return hex.size() == n * 2 &&
         sodium_hex2bin(out, n, hex.data(), hex.size(), nullptr, &len, nullptr) == 0 && len == n;
}

// ok tells whether the file could be opened. An empty file gives "" with ok true, which Load
// reports as an unusable key rather than a missing one.
std::string ReadAll(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  return ok ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())
            : std::string();
}

std::string TransferName(const std::string& configPath) { return configPath + ".z"; }

}  // namespace

// The secret file is written first, so a public key is not saved unless its secret counterpart is
// stored.
bool GenerateSigningKeys(const std::string& secretKeyPath, const std::string& publicKeyPath) {
  if (!Init()) return false;
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(pk, sk);
  const std::string secret = ToHex(sk, sizeof sk) + "\n";
  sodium_memzero(sk, sizeof sk);
  // A secret key that exists is never overwritten: sets signed with it
  // could not be signed again.
  const int fd = ::open(secretKeyPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool ok = ::write(fd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size());
  ::close(fd);
  return ok && SaveFileAtomically(publicKeyPath, ToHex(pk, sizeof pk) + "\n");
}

// A real digest has 64 digits, even that of an empty file, so callers can take "" as failure.
std::string FileSha256(const std::string& path) {
  if (!Init()) return "";
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "";
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  std::vector<unsigned char> buf(65536);
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), f)) > 0)
    crypto_hash_sha256_update(&state, buf.data(), n);
  // fread gives 0 at the end and on an error alike; without this test the hash of a half-read file
  // would pass as the file's.
  const bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) return "";
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256_final(&state, digest);
  return ToHex(digest, sizeof digest);
}

// Checks the form, 64 bytes as 128 hex digits; nothing is signed as a trial.
bool SigningKeyUsable(const std::string& secretKeyPath) {
  if (secretKeyPath.empty() || !Init()) return false;
  bool ok = false;
  std::string secret = ReadAll(secretKeyPath, ok);
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  ok = ok && FromHex(secret, sk, sizeof sk);
  sodium_memzero(secret.data(), secret.size());
  sodium_memzero(sk, sizeof sk);
  return ok;
}

// The signature file is saved as the last step, so a failure while hashing leaves an earlier one
// as it was.
bool SignSet(const std::string& folder, const CSetupRecord& record,
             const std::string& secretKeyPath, std::string& error) {
  if (!Init()) {
    error = "die Signaturbibliothek kann nicht gestartet werden";
    return false;
  }
  bool ok = false;
  std::string secret = ReadAll(secretKeyPath, ok);
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  if (!ok || !FromHex(secret, sk, sizeof sk)) {
    sodium_memzero(secret.data(), secret.size());
    error = "kein brauchbarer Signaturschlüssel in " + secretKeyPath;
    return false;
  }
  sodium_memzero(secret.data(), secret.size());
  std::string text = kHeader;
  // The public key that belongs to the secret one, under the name of the
  // key file: an updater whose key differs can then say so. (Updaters
  // that do not know the line take it for the hash of a file no set
  // lists.)
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  // libsodium's Ed25519 secret key contains the public one, so no public key file is needed here.
  crypto_sign_ed25519_sk_to_pk(pk, sk);
  text += ToHex(pk, sizeof pk) + " " + kPublicKeyFile + "\n";
  auto add = [&](const std::string& name, const std::string& path) {
    const std::string hash = FileSha256(path);
    if (hash.empty()) {
      error = "die Datei " + path + " kann nicht gelesen werden";
      return false;
    }
    text += hash + " " + name + "\n";
    return true;
  };
  // all stops the loop at the first failure, which keeps error on the file that caused it.
  bool all = add("Freshet.cfg", JoinPath(folder, "Freshet.cfg"));
  const CFileListRecord& files = record.GetFiles();
  for (int i = 0; all && i < files.GetCount(); ++i) {
    const std::string& path = files.At(i).GetPath();
    // The updater refuses a set with such a path; nothing to sign then.
    const std::optional<std::string> rel = RelativeConfigPath(path);
    if (!rel) {
      error = "der Pfad " + path + " ist nicht zulässig";
      all = false;
    } else {
      // The line carries the record's own spelling of the path plus ".z", while the file is opened
      // by the checked relative path. Matches must be asked with the spelling in the line.
      all = add(TransferName(path), JoinPath(folder, *rel + ".z"));
    }
  }
  if (!all) {
    sodium_memzero(sk, sizeof sk);
    return false;
  }
  unsigned char sig[crypto_sign_BYTES];
  // Covers the header and each line with its newline; the signature line is appended afterwards
  // and is not part of what is signed.
  crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(text.data()),
                       text.size(), sk);
  sodium_memzero(sk, sizeof sk);
  text += kSignatureTag + ToHex(sig, sizeof sig) + "\n";
  const std::string target = JoinPath(folder, kSignatureFile);
  if (!SaveFileAtomically(target, text)) {
    error = "die Datei " + target + " kann nicht geschrieben werden";
    return false;
  }
  return true;
}

bool SetSignature::Load(const std::string& sigPath, const std::string& publicKeyPath,
                        std::string& error) {
  // Emptied first, so a failed Load cannot leave the hashes of an earlier set in place.
  hashes_.clear();
  if (!Init()) {
    error = "libsodium cannot be initialised";
    return false;
  }
  signerKey_.clear();
  bool ok = false;
  const std::string key = ReadAll(publicKeyPath, ok);
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  if (!ok || !FromHex(key, pk, sizeof pk)) {
    error = ok || FileExists(publicKeyPath) ? "unusable public key" : "no public key";
    return false;
  }
  const std::string text = ReadAll(sigPath, ok);
  if (!ok) {
    error = "unsigned";
    return false;
  }
  // Takes the last signature line. at is the newline before it, and at + 1 below keeps that
  // newline in the signed part, as SignSet signed it.
  const std::size_t at = text.rfind(std::string("\n") + kSignatureTag);
  if (text.compare(0, std::char_traits<char>::length(kHeader), kHeader) != 0 ||
      at == std::string::npos) {
    error = "malformed";
    return false;
  }
  const std::string signedPart = text.substr(0, at + 1);
  // The key the set names as its signer (not yet vouched for).
  const std::string keyLine = std::string(" ") + kPublicKeyFile + "\n";
  const std::size_t keyAt = signedPart.find(keyLine);
  // keyAt is the blank after the 64 key digits, so the newline of the line before lies at keyAt -
  // 65. Right after the 14-byte header the digits fill 14 to 77, the blank is at 78, and 78 - 65 =
  // 13 is the header's newline.
  if (keyAt != std::string::npos && keyAt >= 65 && signedPart[keyAt - 65] == '\n')
    signerKey_ = signedPart.substr(keyAt - 64, 64);
  unsigned char sig[crypto_sign_BYTES];
  const std::string sigHex = text.substr(at + 1 + std::char_traits<char>::length(kSignatureTag));
  const auto verifies = [&](const unsigned char* withKey) {
    return crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char*>(signedPart.data()),
                                       signedPart.size(), withKey) == 0;
  };
  if (!FromHex(sigHex, sig, sizeof sig) || !verifies(pk)) {
    // A signature that holds with the key the set names, which is not
    // this folder's, was made with another key; any other is spoilt.
    unsigned char named[crypto_sign_PUBLICKEYBYTES];
    // The key the set names serves to choose the error text; the result is false either way. The
    // signature is decoded again because the failed test above may have been its decoding.
    error = FromHex(signerKey_, named, sizeof named) && sodium_memcmp(named, pk, sizeof pk) != 0 &&
                    FromHex(sigHex, sig, sizeof sig) && verifies(named)
                ? "other key"
                : "bad signature";
    return false;
  }
  // Reached with a verified signature. signedPart ends in a newline, so end is found for each
  // line.
  std::size_t pos = std::char_traits<char>::length(kHeader);
  while (pos < signedPart.size()) {
    const std::size_t end = signedPart.find('\n', pos);
    const std::string line = signedPart.substr(pos, end - pos);
    pos = end + 1;
    const std::size_t blank = line.find(' ');
    // A hash has 64 digits, so the first blank must be at index 64. One bad line drops the hashes
    // already stored.
    if (blank != 64) {
      hashes_.clear();
      error = "malformed";
      return false;
    }
    // The key line has the form of a file line and is left out, or the key would stand as the hash
    // of a file.
    if (line.substr(blank + 1) != kPublicKeyFile) hashes_[line.substr(blank + 1)] = line.substr(0, blank);
  }
  return true;
}

// Hashes the file anew on each call. A name that is not listed and a file that cannot be read both
// give false.
bool SetSignature::Matches(std::string_view name, const std::string& path) const {
  const auto it = hashes_.find(std::string(name));
  if (it == hashes_.end()) return false;
  const std::string hash = FileSha256(path);
  // sodium_memcmp reads the same number of bytes from both sides, so the sizes must be compared
  // first.
  return !hash.empty() && hash.size() == it->second.size() &&
         sodium_memcmp(hash.data(), it->second.data(), hash.size()) == 0;
}

}  // namespace freshet
