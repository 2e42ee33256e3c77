// The signature of an update set: "Freshet.sig" beside "Freshet.cfg" holds
// the SHA-256 of "Freshet.cfg" and of every listed transfer file and an
// Ed25519 signature over those lines. The maintainer signs with a secret key
// kept outside the set; the updater verifies with the public key in its
// program folder before it installs anything.
//
// The file's text: "FRESHET-SIG 1\n", one line "<sha256 hex> <name>\n" per
// file (first "Freshet.cfg", then each entry's PATH with ".z"), and last
// "SIGNATURE <hex>\n" signing every byte before that line. A line
// "<public key hex> Freshet.pub" names the key the set was signed with.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace freshet {

class CSetupRecord;

inline constexpr const char* kSignatureFile = "Freshet.sig";
inline constexpr const char* kPublicKeyFile = "Freshet.pub";

// Writes a new key pair as hex text (the secret one readable by its owner
// only, never over an existing file); false on failure.
bool GenerateSigningKeys(const std::string& secretKeyPath, const std::string& publicKeyPath);
// The SHA-256 of a file as lower-case hex, or "" when it cannot be read.
std::string FileSha256(const std::string& path);

// True when the file holds a secret key that SignSet can sign with.
bool SigningKeyUsable(const std::string& secretKeyPath);

// Signs the set in folder (its "Freshet.cfg" and the transfer files the
// record lists); writes folder/Freshet.sig. error says why on false.
bool SignSet(const std::string& folder, const CSetupRecord& record,
             const std::string& secretKeyPath, std::string& error);

// A verified signature file: the hashes it vouches for, by name.
class SetSignature {
 public:
  // Reads sigPath and verifies its signature with the public key file;
  // false, error set, when the key file is missing ("no public key") or
  // holds no key ("unusable public key"), the signature file is missing
  // ("unsigned") or malformed ("malformed"), the set was signed with the
  // key it names and that is not the folder's ("other key"), or the
  // signature does not hold ("bad signature").
  bool Load(const std::string& sigPath, const std::string& publicKeyPath, std::string& error);
  // The key (hex) the signature file names as its signer; "" when none.
  const std::string& SignerKey() const { return signerKey_; }
  // True when the file at path has the hash the signature gives for name.
  bool Matches(std::string_view name, const std::string& path) const;
  bool Lists(std::string_view name) const { return hashes_.count(std::string(name)) != 0; }

 private:
  std::map<std::string, std::string> hashes_;
  std::string signerKey_;
};

}  // namespace freshet
