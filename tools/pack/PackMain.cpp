// pack: builds a setup file (a copy of the stub followed by a package) from a
// manifest. See docs/pack.md.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "Manifest.h"
#include "PackBuild.h"
#include "PackFormat.h"
#include "PackShow.h"

namespace {

const char kHelp[] =
    "usage: pack [options] MANIFEST\n"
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
    "own trailer and checksum. Full reference: docs/pack.md.\n";

// A -D value that names an existing file or folder relative to the current
// folder is made absolute, so `-D BIN=build/win32/bin` means the same from
// any manifest.
std::string AbsoluteIfExisting(const std::string& v) {
  struct stat st;
  if (v.empty() || IsAbsolutePath(v) || stat(v.c_str(), &st) != 0) return v;
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return v;
  return std::string(cwd) + "/" + v;
}

int Usage(const char* why) {
  std::fprintf(stderr, "pack: %s\n(pack --help for the manifest reference)\n", why);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> vars;
  std::string manifestPath, output, stubPath;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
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
      if (def.empty() && !value(def)) return Usage("-D needs NAME=VALUE");
      size_t eq = def.find('=');
      if (eq == std::string::npos || eq == 0) return Usage("-D needs NAME=VALUE");
      vars[def.substr(0, eq)] = AbsoluteIfExisting(def.substr(eq + 1));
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
  if (!ReadManifest(manifestPath, vars, m, error)) {
    std::fprintf(stderr, "pack: %s\n", error.c_str());
    return 1;
  }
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
  if (!BuildPackage(m, stub, parts, report, error) || !WriteParts(m.Output, parts, error)) {
    std::fprintf(stderr, "pack: %s\n", error.c_str());
    return 1;
  }
  if (list)
    for (const std::string& l : report.Lines) std::printf("%s\n", l.c_str());
  std::printf("pack: %s%s: %u files, %llu bytes of content, %u part(s)\n", m.Output.c_str(),
              parts.size() > 1 || !parts[0].Suffix.empty() ? " (+ parts)" : "",
              unsigned(report.FilesCount), (unsigned long long)report.ContentBytes,
              unsigned(parts.size()));
  return 0;
}
