/*
 * Turns a PEM public key file into the raw P-256 key bytes by base64-decoding the text between the
 * PEM markers and checking the DER against one fixed SubjectPublicKeyInfo prefix, and builds that
 * DER back from a key. It also checks a parsed information file, so that a named update or inform
 * file carries both its size and its SHA-256 before it is signed.
 */
#include "PackSigning.h"

#include <cstring>

// The package format and the helpers pack shares with the stub.
using namespace stub;

namespace {

// SEQUENCE { SEQUENCE { id-ecPublicKey, prime256v1 }, BIT STRING { 04 X Y } }:
// every P-256 key with an uncompressed point has exactly these bytes before X.
const uint8_t kP256SpkiPrefix[] = {0x30, 0x59, 0x30, 0x13, 0x06, 0x07, 0x2a, 0x86, 0x48,
                                   0xce, 0x3d, 0x02, 0x01, 0x06, 0x08, 0x2a, 0x86, 0x48,
                                   0xce, 0x3d, 0x03, 0x01, 0x07, 0x03, 0x42, 0x00, 0x04};

// Value of a standard base64 character, 0..63; -1 for anything else, '=' included, which
// Base64Decode handles itself.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Base64 with blanks and line ends between the characters and "=" padding
// at the end only.
bool Base64Decode(const std::string& text, std::string& out) {
  out.clear();
  // acc gathers 6 bits per character and bits counts those not yet emitted; bits shifted out of
  // the top of acc are lost harmlessly, as each byte comes from its low bits. For "TWE=": T=19 and
  // W=22 give 12 bits and emit 1238 >> 4 = 77 ('M'); E=4 gives 10 bits and emits the low byte of
  // 79236 >> 2, which is 97 ('a').
  uint32_t acc = 0;
  int bits = 0;
  bool padding = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (c == '=') {
      padding = true;
      continue;
    }
    int v = Base64Value(c);
    // A base64 character after '=' fails, so padding is accepted only at the end.
    if (v < 0 || padding) return false;
    acc = acc << 6 | uint32_t(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char(uint8_t(acc >> bits));
    }
  }
  return true;
}

std::string Between(const std::string& text, const std::string& begin, const std::string& end) {
  size_t b = text.find(begin);
  // Empty when either marker is missing; the end marker is only searched for after the begin
  // marker.
  if (b == std::string::npos) return std::string();
  b += begin.size();
  size_t e = text.find(end, b);
  return e == std::string::npos ? std::string() : text.substr(b, e - b);
}

std::string EntryProblem(const TSignedFileEntry& e, const char* section, const char* what) {
  // An entry without a name needs nothing; a named one needs both size and digest, and a missing
  // size is reported before a missing digest.
  if (e.Name.empty() || (e.HasSize && e.HasDigest)) return std::string();
  std::string missing = !e.HasSize ? std::string("SizeOf") + what + "File"
                                   : std::string("SHA256Of") + what + "File";
  return std::string("[") + section + "] NameOf" + what + "File is \"" + e.Name + "\" but " +
         missing + " is missing or not valid: every agent would refuse that file";
}

}  // namespace

bool PublicKeyFromPem(const std::string& pem, TPublicKey& out, std::string& error) {
  // Checked first so that a private key PEM gets its own message rather than the generic one.
  if (pem.find("PRIVATE KEY-----") != std::string::npos) {
    error = "this is a private key: give the public key file (pack keygen writes both)";
    return false;
  }
  std::string body = Between(pem, "-----BEGIN PUBLIC KEY-----", "-----END PUBLIC KEY-----");
  std::string der;
  if (body.empty() || !Base64Decode(body, der)) {
    error = "not a PEM public key (-----BEGIN PUBLIC KEY-----)";
    return false;
  }
  // The decoded DER must be exactly the prefix followed by the key bytes; any other length or
  // encoding fails.
  if (der.size() != sizeof kP256SpkiPrefix + kPublicKeySize ||
      std::memcmp(der.data(), kP256SpkiPrefix, sizeof kP256SpkiPrefix) != 0) {
    error = "not an ECDSA P-256 public key with an uncompressed point";
    return false;
  }
  std::memcpy(out.data(), der.data() + sizeof kP256SpkiPrefix, kPublicKeySize);
  return true;
}

std::string PublicKeyDer(const TPublicKey& key) {
  // The inverse of the extraction in PublicKeyFromPem: the prefix, then the raw key bytes.
  std::string der(reinterpret_cast<const char*>(kP256SpkiPrefix), sizeof kP256SpkiPrefix);
  der.append(reinterpret_cast<const char*>(key.data()), key.size());
  return der;
}

std::string InformationEntryProblem(const std::string& text) {
  TSignedInformation info = ParseSignedInformation(text);
  std::string p = EntryProblem(info.Update, "NewSetup", "Update");
  // Only the first problem is reported, the update entry before the inform entry.
  return p.empty() ? EntryProblem(info.Inform, "AutoInform", "Inform") : p;
}
