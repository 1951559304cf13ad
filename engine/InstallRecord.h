// The uninstall record: what one installation put where, written by the
// engine into the installed folder (kRecordName) and read by the
// uninstaller. Its presence, with the product's own id, is what makes a
// folder one the uninstaller may remove files from; and it removes only the
// files the record lists, from that folder only.
//
// Text form (ScriptText.h): Id, Product, Program, Agent, RegistryKey once
// each; File, Keep and Shortcut repeated; then the language sections copied
// from the install script, so the uninstaller speaks the setup's language.
#pragma once

#include <string>
#include <vector>

#include "EngineTexts.h"
#include "InstallScript.h"

namespace engine {

struct InstallRecord {
  std::wstring id;           // the install script's Folder: names the uninstall entry
  std::wstring product;
  std::wstring program;
  std::wstring agent;
  std::wstring registryKey;
  std::vector<std::wstring> files;      // installed files, plain names
  std::vector<std::wstring> keep;       // the user's files, removed only on request
  std::vector<std::wstring> shortcuts;  // full paths of the shortcuts made
  std::vector<LanguageEntry> languages;
};

std::string RecordText(const InstallRecord& record);

// False, with `error`, for a text not in the record form, an unknown key, a
// missing or non-plain Id, or a File, Keep, Program or Agent value that is
// not a plain name: a damaged record makes the uninstaller remove nothing.
bool ParseRecord(const std::string& utf8, InstallRecord& out, std::string& error);

// The record of an installation of `script` that copied `installed` and
// found or copied the user's files `kept`, with the shortcuts it made. When
// `previous` is the record of an earlier installation of the same product
// in the same folder, its files stay listed (a file a newer release no
// longer ships is still the product's), its shortcuts too.
InstallRecord MakeRecord(const InstallScript& script, const std::vector<std::wstring>& installed,
                         const std::vector<std::wstring>& kept,
                         const std::vector<std::wstring>& shortcuts,
                         const InstallRecord* previous);

// The files of the folder the uninstaller deletes, in order: the record's
// files, then (only with `removeSettings`) the kept ones. The uninstaller
// itself and the record are not among them: they go last, separately.
std::vector<std::wstring> FilesToRemove(const InstallRecord& record, bool removeSettings);

#ifdef _WIN32
// The uninstall record of `folder`, when the folder holds one that parses
// and, with a non-empty `id`, belongs to that product.
bool ReadRecord(const std::wstring& folder, const std::wstring& id, InstallRecord& record);
bool WriteRecord(const std::wstring& folder, const InstallRecord& record);
// The whole file as bytes; false when it cannot be read or is larger than
// `limit` bytes.
bool ReadFileBytes(const std::wstring& path, std::string& out, size_t limit);
// Creates or replaces the file with `bytes`.
bool WriteFileBytes(const std::wstring& path, const std::string& bytes);
#endif

}  // namespace engine
