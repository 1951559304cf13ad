// `pack publish`: one release of a product made ready for its update
// location. From a release manifest and the release's setup it makes, for
// one folder that any static web server (or a network share) can serve:
//
//   the setup              under a name of its own per release;
//   the information file   what the update agent reads first: the version,
//                          the setup's name, size and SHA-256, and the
//                          publisher's choices (questions, shut-down,
//                          restart, background run);
//   its signature          <information file>.sig (as `pack sign` writes it);
//   the inform file        only for an announcement: the text the agent shows
//                          instead of installing, carrying the product token.
//
// Everything that must agree is taken from one place: the information
// file's name, the product token and the default location from the setup's
// own package, sizes and digests from the bytes written. The reference of
// the release manifest is docs/publishing.md.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Signature.h"

struct TRelease {
  std::string Setup;      // path of the release's setup file
  std::string SetupName;  // its name in the folder; "" = setup name + "-" + version
  int32_t Version = 0;    // VersionNew, above 0
  bool HasStamp = false;
  int32_t Stamp = 0;      // default: the version
  std::string Url;        // DownloadURL_UPDATE; "" = the setup's update location
  std::string ValidVersions;
  std::string ProgramName;
  std::string RunningProcess;
  std::string ShutDownMethod = "Don't Shut Down";  // the agent's text of the method
  bool ConfirmDownload = false, ConfirmDownloadForce = false;
  bool ConfirmInstall = false, ConfirmInstallForce = false;
  bool BackgroundUpdate = false, InformFinish = false, Restart = false;
  bool RemoveStartUpShortcut = false, RemoveCheckShortcut = false;
  // [inform]: the release is announced, not installed.
  bool Announce = false;
  std::string InformText;  // the bytes shown (from the text file)
  std::string InformName;  // "" = the information file's name with ".inform"
  std::string InformWeb;   // what the dialog's button opens
  int32_t InformWidth = 360, InformHeight = 360;
};

// Reads a release manifest (the line syntax of setup manifests, sections
// [release] and [inform]); false with "file:line: what" on any fault.
bool ReadRelease(const std::string& path, const std::map<std::string, std::string>& vars,
                 TRelease& r, std::string& error);
bool ParseRelease(const std::string& text, const std::string& path,
                  const std::map<std::string, std::string>& vars, TRelease& r,
                  std::string& error);

struct TPublishedFile {
  std::string Name;
  std::string Bytes;
};

// Signs the bytes of the information file.
typedef std::function<bool(const std::string& data, stub::TSignatureValue& out, std::string& error)>
    TSignFn;

// The folder's files, in the order they are written: the setup, the inform
// file, the signature, the information file last (an agent that finds the
// new information file finds what it names).
struct TPublication {
  std::vector<TPublishedFile> Files;
  std::string InfoName;
  std::vector<std::string> Notes;  // what the publisher should know
};

// Makes the publication of `r` whose setup holds `setupBytes`. The setup must
// be a whole, undamaged one-file setup (not an update agent, a web-install
// stub or a multi-part set). `signer` is the public key of `sign`; a setup
// that carries another publisher key is refused, since its agents would
// refuse the signature.
bool MakePublication(const TRelease& r, const std::string& setupBytes, stub::TSignatureCrypto& crypto,
                     const stub::TPublicKey& signer, const TSignFn& sign, TPublication& out,
                     std::string& error);

// Writes the files into `folder` (made when missing), each through a
// temporary name, so a reader never sees half a file. False with the
// reason; files already replaced stay.
bool WritePublication(const std::string& folder, const TPublication& p, std::string& error);
