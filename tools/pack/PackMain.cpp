// pack: builds a setup file (a copy of the stub followed by a package) from a
// manifest. See docs/pack.md.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Manifest.h"
#include "PackBuild.h"
#include "PackFormat.h"
#include "PackPublish.h"
#include "PackShow.h"
#include "PackSigning.h"
#ifdef KV_PACK_OPENSSL
#include "PackOpenSsl.h"
#endif

// The package format and the helpers pack shares with the stub.
using namespace stub;

namespace {

// The text printed for -h and --help; it goes out through fputs, so it is written as it stands and
// never read as a format string.
const char kHelp[] =
    "usage: pack [options] MANIFEST\n"
    "       pack keygen [PASSPHRASE] PRIVATE.pem PUBLIC.pem\n"
    "       pack sign --key PRIVATE.pem [PASSPHRASE] FILE...\n"
    "       pack verify --key PUBLIC.pem FILE [SIGNATURE]\n"
    "       pack publish --key PRIVATE.pem [PASSPHRASE] [-D NAME=VALUE]... -o FOLDER RELEASE\n"
    "  -o, --output FILE   setup file to write (overrides output)\n"
    "      --stub FILE     stub executable to copy (overrides stub)\n"
    "  -D NAME=VALUE       defines ${NAME} for the manifest and its includes\n"
    "                      (a relative path that exists is made absolute)\n"
    "      --list          print the parts, files and checksums written\n"
    "      --show SETUP    print what the stub's reader finds in a setup file\n"
    "                      (exit 1 when it is damaged)\n"
    "  -h, --help          this text\n"
    "\n"
    "Manifest: lines of key = value under [sections]; # or ; starts a comment;\n"
    "a value in double quotes keeps its blanks; ${NAME} is replaced (-D, or\n"
    "MANIFEST_DIR); include = FILE reads a fragment (relative to the including\n"
    "file). Bytes are copied as they stand: keep texts in their code page.\n"
    "\n"
    "[package]   stub, output, record-size (bytes, default 1048576),\n"
    "            compression (0..9, default 9), file-date (YYYY-MM-DD hh:mm:ss\n"
    "            or mtime), part-size (bytes per part, 0 = one file),\n"
    "            first-part (exe | 001), show-temp-drive-note, span-cd,\n"
    "            show-activity-bar, agent-log, web-install, confirm-download,\n"
    "            create-agent, update-agent (0/1), reserved-20 (16 hex digits),\n"
    "            reserved-64 (2 hex digits)\n"
    "[settings]  update-url, info-file, agent-file, package-token (plain text,\n"
    "            scrambled by pack), hidden-setup (0/1)\n"
    "[web]       url, file-name, always-download (0/1), token, file-size;\n"
    "            its presence gives three header texts\n"
    "[language NAME]  key = value lines, written as key=value items\n"
    "[file]      source, name (target, relative; no drive, no .., no\n"
    "            absolute path), start = 1 (the file started after\n"
    "            extraction), args (its extra command text), date\n"
    "\n"
    "Multi-part sets: OUTPUT (or OUTPUT.001), OUTPUT.002, ... each with its\n"
    "own trailer and checksum; the first part carries the SHA-256 of the others.\n"
    "\n"
    "Signatures (ECDSA P-256 over SHA-256; keygen and sign need the host build):\n"
    "  keygen      writes a new key pair; the private key is encrypted with a\n"
    "              passphrase (asked on the terminal unless given) and never\n"
    "              overwritten\n"
    "  sign        writes FILE.sig beside each FILE (an information file must\n"
    "              give the size and SHA-256 of every file it names)\n"
    "  verify      checks FILE against FILE.sig (or SIGNATURE); exit 1 if not\n"
    "  publish     writes a release into FOLDER for the update location: its\n"
    "              setup, the information file and its signature, and for an\n"
    "              announcement the inform file (RELEASE: docs/publishing.md)\n"
    "  PASSPHRASE  --passphrase-file FILE (its first line), --passphrase-env NAME,\n"
    "              or --no-passphrase (an unencrypted key: for tests only)\n"
    "[settings] public-key = PUBLIC.pem puts the key into the package;\n"
    "[web] setup = FILE puts the size and SHA-256 of the fetched setup there.\n"
    "Full reference: docs/pack.md.\n";

// A -D value that names an existing file or folder relative to the current
// folder is made absolute, so `-D BIN=build/win32/bin` means the same from
// any manifest.
std::string AbsoluteIfExisting(const std::string& v) {
  // Returns v unchanged when it is empty, already absolute, names nothing that stat can find, or
  // when getcwd fails (also for a current folder longer than 4095 bytes); otherwise the current
  // folder is prefixed, e.g. "build/bin" run in /work gives "/work/build/bin".
  struct stat st;
  if (v.empty() || IsAbsolutePath(v) || stat(v.c_str(), &st) != 0) return v;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return v;
  return std::string(cwd) + "/" + v;
}

// Prints the reason with a pointer to --help and returns 1, so a caller can hand the result
// straight back as the exit status.
int Usage(const char* why) {
  std::fprintf(stderr, "pack: %s\n(pack --help for the manifest reference)\n", why);
  return 1;
}

// Like Usage but without the --help hint, for failures after the arguments were accepted; also
// returns 1 as the exit status.
int Fail(const std::string& why) {
  std::fprintf(stderr, "pack: %s\n", why.c_str());
  return 1;
}

// The options of keygen, sign, verify and publish; what is not an option is
// a file.
struct TSigningArgs {
  // Path given with --key; empty means the option was absent, which each command checks for
  // itself.
  std::string Key;
  // Set by either --passphrase-file or --passphrase-env; used to reject them together with
  // --no-passphrase and by verify to refuse any passphrase option.
  bool HasPassphrase = false;
  std::string PassphraseFile, PassphraseEnv;
  bool NoPassphrase = false;
  // The non-option arguments in the order given; each command reads them by position, e.g. keygen
  // takes the private then the public key path, verify the file then an optional signature.
  std::vector<std::string> Files;
  // publish only
  std::string Output;
  // The -D definitions of publish, handed to ReadRelease.
  std::map<std::string, std::string> Vars;
};

// Declared ahead because ParseSigningArgs uses it before its definition below.
bool Definition(const std::string& def, std::map<std::string, std::string>& vars);

// argv[1] is the command, already matched by main, so scanning starts at 2. The key and passphrase
// options are accepted for every command and checked later by each command; -o and -D are only
// recognised for publish and otherwise fall to "unknown option". A repeated option overwrites the
// earlier value, so with two --key the last one wins.
bool ParseSigningArgs(int argc, char** argv, TSigningArgs& a, std::string& error) {
  const std::string command = argv[1];
  for (int i = 2; i < argc; ++i) {
    std::string s = argv[i];
    // Takes the next argument whatever it looks like, even one starting with '-', and names the
    // option in the error when none is left.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = s + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    if (s == "--key") {
      if (!value(a.Key)) return false;
    } else if (s == "--passphrase-file") {
      if (!value(a.PassphraseFile)) return false;
      a.HasPassphrase = true;
    } else if (s == "--passphrase-env") {
      if (!value(a.PassphraseEnv)) return false;
      a.HasPassphrase = true;
    } else if (s == "--no-passphrase") {
      a.NoPassphrase = true;
    } else if (command == "publish" && (s == "-o" || s == "--output")) {
      if (!value(a.Output)) return false;
    } else if (command == "publish" && s.compare(0, 2, "-D") == 0) {
      // Accepts both "-DNAME=V" and "-D NAME=V": when nothing follows "-D" the next argument is
      // taken; a missing value, a missing '=' or an empty name all give the same error.
      std::string def = s.substr(2);
      if ((def.empty() && !value(def)) || !Definition(def, a.Vars)) {
        error = "-D needs NAME=VALUE";
        return false;
      }
    } else if (!s.empty() && s[0] == '-') {
      error = "unknown option " + s;
      return false;
    } else {
      a.Files.push_back(s);
    }
  }
  // Checked after the loop so the order of the two options does not matter.
  if (a.NoPassphrase && a.HasPassphrase) {
    error = "--no-passphrase and a passphrase together";
    return false;
  }
  return true;
}

#ifdef KV_PACK_OPENSSL
// Precedence is --no-passphrase, then the file, then the environment variable; both file and
// variable may be given, in which case the variable is ignored. With none of them, p is left as
// the caller built it.
bool Passphrase(const TSigningArgs& a, TPassphrase& p, std::string& error) {
  if (a.NoPassphrase) {
    p.Kind = TPassphrase::None;
  } else if (!a.PassphraseFile.empty()) {
    p.Kind = TPassphrase::Given;
    if (!ReadWholeFile(a.PassphraseFile, p.Value)) {
      error = "cannot read \"" + a.PassphraseFile + "\"";
      return false;
    }
    // Only the first line counts: "secret\r\nrest" gives "secret", a file without a line break is
    // used whole, and an empty file gives an empty passphrase.
    p.Value = p.Value.substr(0, p.Value.find_first_of("\r\n"));
  } else if (!a.PassphraseEnv.empty()) {
    p.Kind = TPassphrase::Given;
    const char* v = std::getenv(a.PassphraseEnv.c_str());
    // Only an unset variable is an error; a variable set to an empty value yields an empty
    // passphrase.
    if (!v) {
      error = "the environment has no " + a.PassphraseEnv;
      return false;
    }
    p.Value = v;
  }
  return true;
}
#endif

// Needs exactly two paths and refuses --key. The chain stops at the first failing step
// (passphrase, generation, saving, public key) and reports that step's error; on success the new
// public key is also printed in hex.
int Keygen(const TSigningArgs& a) {
  if (a.Files.size() != 2 || !a.Key.empty())
    return Usage("pack keygen [PASSPHRASE] PRIVATE.pem PUBLIC.pem");
#ifdef KV_PACK_OPENSSL
  TPassphrase pass;
  TSigningKey key;
  TPublicKey pub;
  std::string error;
  if (!Passphrase(a, pass, error) || !key.Generate(error) ||
      !key.Save(a.Files[0], a.Files[1], pass, error) || !key.PublicKey(pub, error))
    return Fail(error);
  std::printf("pack: private key %s, public key %s\n  %s\n", a.Files[0].c_str(),
              a.Files[1].c_str(), HexText(pub).c_str());
  return 0;
#else
  return Fail("keygen needs the host build of pack (OpenSSL)");
#endif
}

// The key is loaded once, then files are signed in order; the first failure ends the command, and
// signatures already written for earlier files stay.
int Sign(const TSigningArgs& a) {
  if (a.Key.empty() || a.Files.empty()) return Usage("pack sign --key PRIVATE.pem FILE...");
#ifdef KV_PACK_OPENSSL
  TPassphrase pass;
  TSigningKey key;
  std::string error;
  if (!Passphrase(a, pass, error) || !key.Load(a.Key, pass, error)) return Fail(error);
  for (const std::string& f : a.Files) {
    if (!SignFile(key, f, error)) return Fail(error);
    std::printf("pack: %s%s\n", f.c_str(), kSignatureFileSuffix);
  }
  return 0;
#else
  return Fail("sign needs the host build of pack (OpenSSL)");
#endif
}

// Works in every build because checking goes through PackCrypto (the system's CNG on Windows).
// Passphrase options are refused since only a public key is read; without a second path the
// signature is looked for at FILE plus the signature suffix.
int Verify(const TSigningArgs& a) {
  if (a.Key.empty() || a.Files.empty() || a.Files.size() > 2 || a.HasPassphrase ||
      a.NoPassphrase)
    return Usage("pack verify --key PUBLIC.pem FILE [SIGNATURE]");
  std::string pem, data, sig, error;
  TPublicKey key;
  if (!ReadWholeFile(a.Key, pem)) return Fail("cannot read \"" + a.Key + "\"");
  if (!PublicKeyFromPem(pem, key, error)) return Fail(a.Key + ": " + error);
  const std::string& file = a.Files[0];
  const std::string sigPath = a.Files.size() > 1 ? a.Files[1] : file + kSignatureFileSuffix;
  if (!ReadWholeFile(file, data)) return Fail("cannot read \"" + file + "\"");
  // An unreadable or absent signature file is not reported here: a null signature goes to
  // CheckSignature, whose result alone decides the printed text and the exit status.
  bool hasSig = ReadWholeFile(sigPath, sig);
  TTrustResult r = CheckSignature(PackCrypto(), HexText(key), data, hasSig ? &sig : nullptr);
  std::printf("%s: %s\n", file.c_str(), r.Ok() ? "signature OK" : r.Text().c_str());
  return r.Ok() ? 0 : 1;
}

// Needs the key, -o and exactly one release file. The release and the setup it names are read
// before the key is loaded, so errors in them are reported without asking for a passphrase.
int Publish(const TSigningArgs& a) {
  if (a.Key.empty() || a.Files.size() != 1 || a.Output.empty())
    return Usage("pack publish --key PRIVATE.pem [PASSPHRASE] [-D NAME=VALUE]... -o FOLDER RELEASE");
#ifdef KV_PACK_OPENSSL
  TRelease release;
  std::string error, setup;
  if (!ReadRelease(a.Files[0], a.Vars, release, error)) return Fail(error);
  if (!ReadWholeFile(release.Setup, setup)) return Fail("cannot read \"" + release.Setup + "\"");
  TPassphrase pass;
  TSigningKey key;
  TPublicKey signer;
  if (!Passphrase(a, pass, error) || !key.Load(a.Key, pass, error) ||
      !key.PublicKey(signer, error))
    return Fail(error);
  // Captures key by reference; this holds because MakePublication runs while key is still in
  // scope.
  TSignFn sign = [&key](const std::string& data, TSignatureValue& out, std::string& e) {
    return key.Sign(data, out, e);
  };
  TPublication pub;
  if (!MakePublication(release, setup, PackCrypto(), signer, sign, pub, error) ||
      !WritePublication(a.Output, pub, error))
    return Fail(error);
  // Notes go to stderr so that stdout carries only the summary and the list of written files with
  // their sizes.
  for (const std::string& note : pub.Notes) std::fprintf(stderr, "pack: note: %s\n", note.c_str());
  std::printf("pack: release %d published in %s:\n", int(release.Version), a.Output.c_str());
  for (const TPublishedFile& f : pub.Files)
    std::printf("  %-28s %10zu bytes\n", f.Name.c_str(), f.Bytes.size());
  return 0;
#else
  return Fail("publish needs the host build of pack (OpenSSL signs the release)");
#endif
}

// Splits at the first '=', so the value may itself contain '=': "A=b=c" defines A as "b=c". No '='
// or an empty name fails; a later definition of the same name replaces the earlier one.
bool Definition(const std::string& def, std::map<std::string, std::string>& vars) {
  size_t eq = def.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  vars[def.substr(0, eq)] = AbsoluteIfExisting(def.substr(eq + 1));
  return true;
}

}  // namespace

// An argv[1] equal to keygen, sign, verify or publish selects that command and its own option
// parser; anything else is parsed as a build.
int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "keygen" || command == "sign" || command == "verify" || command == "publish") {
    TSigningArgs a;
    std::string error;
    if (!ParseSigningArgs(argc, argv, a, error)) return Usage(error.c_str());
    if (command == "publish") return Publish(a);
    return command == "keygen" ? Keygen(a) : command == "sign" ? Sign(a) : Verify(a);
  }
  std::map<std::string, std::string> vars;
  std::string manifestPath, output, stubPath;
  bool list = false;
  // Options are handled in order and --help or --show end the program at once, so arguments after
  // them are never checked: "pack --show a.exe bogus" prints the report and ignores "bogus".
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Unlike the signing parser this one sets no error text; each caller supplies its own usage
    // message.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    if (a == "-h" || a == "--help") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (a == "-o" || a == "--output") {
      if (!value(output)) return Usage("-o needs a file");
    } else if (a == "--stub") {
      if (!value(stubPath)) return Usage("--stub needs a file");
    } else if (a == "--show") {
      std::string path, report;
      if (!value(path)) return Usage("--show needs a setup file");
      bool ok = DescribePackage(path, report);
      std::fputs(report.c_str(), stdout);
      return ok ? 0 : 1;
    } else if (a == "--list") {
      list = true;
    } else if (a.compare(0, 2, "-D") == 0) {
      std::string def = a.substr(2);
      if ((def.empty() && !value(def)) || !Definition(def, vars))
        return Usage("-D needs NAME=VALUE");
    } else if (!a.empty() && a[0] == '-') {
      return Usage(("unknown option " + a).c_str());
    } else if (manifestPath.empty()) {
      manifestPath = a;
    } else {
      return Usage("one manifest only");
    }
  }
  if (manifestPath.empty()) return Usage("no manifest given");

  TManifest m;
  std::string error;
  // The -D definitions are in place before the manifest and its includes are read.
  if (!ReadManifest(manifestPath, vars, m, error)) {
    std::fprintf(stderr, "pack: %s\n", error.c_str());
    return 1;
  }
  // Applied after reading, so -o and --stub win over output and stub in the manifest.
  if (!output.empty()) m.Output = output;
  if (!stubPath.empty()) m.Stub = stubPath;
  if (m.Output.empty()) return Usage("no output (output = ... or -o)");
  if (m.Stub.empty()) return Usage("no stub (stub = ... or --stub)");
  std::string stub;
  if (!ReadWholeFile(m.Stub, stub)) {
    std::fprintf(stderr, "pack: cannot read the stub \"%s\"\n", m.Stub.c_str());
    return 1;
  }
  std::vector<TPart> parts;
  TBuildReport report;
  // Parts are written only when the build succeeded; error then holds the message of whichever
  // step failed.
  if (!BuildPackage(m, stub, parts, report, error) || !WriteParts(m.Output, parts, error)) {
    std::fprintf(stderr, "pack: %s\n", error.c_str());
    return 1;
  }
  if (list)
    for (const std::string& l : report.Lines) std::printf("%s\n", l.c_str());
  // " (+ parts)" is added when there is more than one part, or when the single part's name carries
  // a suffix.
  std::printf("pack: %s%s: %u files, %llu bytes of content, %u part(s)\n", m.Output.c_str(),
              parts.size() > 1 || !parts[0].Suffix.empty() ? " (+ parts)" : "",
              unsigned(report.FilesCount), (unsigned long long)report.ContentBytes,
              unsigned(parts.size()));
  return 0;
}
