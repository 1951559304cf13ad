#include "Transaction.h"

namespace engine {
namespace {

std::wstring In(const std::wstring& folder, const std::wstring& name) {
  return folder + L"\\" + name;
}

// Where the new content of `file` is now, when it is not in place yet.
std::wstring Staged(const std::wstring& folder, const std::wstring& name) {
  return In(folder, name + kStagedSuffix);
}
std::wstring Backup(const std::wstring& folder, const std::wstring& name) {
  return In(folder, name + kBackupSuffix);
}

bool Failed(OsError code, const std::wstring& path, TxnError& error) {
  if (code == 0) return false;
  error.path = path;
  error.code = code;
  return true;
}

// The journal and a write of it that was cut before its rename.
OsError RemoveJournal(TFileOps& ops, const std::wstring& folder) {
  const std::wstring temp = In(folder, kJournalNewName), path = In(folder, kJournalName);
  if (ops.Exists(temp)) ops.Remove(temp);
  return ops.Exists(path) ? ops.Remove(path) : 0;
}

void RemoveMadeFolders(TFileOps& ops, const Journal& journal) {
  for (const auto& folder : journal.madeFolders) ops.RemoveEmptyFolder(folder);
}

// Takes the new content of a file out of the folder: back to where it came
// from when it was moved out of the extraction folder (a visible setup may
// be tried again in another folder), else removed.
OsError Dispose(TFileOps& ops, const std::wstring& path, const TNewFile* source, bool moved) {
  if (source && moved) return ops.Move(path, source->from, false);
  return ops.Remove(path);
}

// Puts one file back as it was before the run, from whatever point of
// its replacement the run reached.
bool Restore(TFileOps& ops, const std::wstring& folder, const JournalFile& f, bool replacing,
             const TNewFile* source, bool moved, TxnError& error) {
  const std::wstring target = In(folder, f.name), staged = Staged(folder, f.name),
                     backup = Backup(folder, f.name);
  if (ops.Exists(staged)) {
    // Not in place yet. Between a file's two renames it has only its backup.
    if (f.existed && ops.Exists(backup)) {
      OsError code = ops.Exists(target) ? ops.Remove(backup)  // a copy made for keepInPlace
                                        : ops.Move(backup, target, false);
      if (Failed(code, ops.Exists(target) ? backup : target, error)) return false;
    }
    return !Failed(Dispose(ops, staged, source, moved), staged, error);
  }
  if (!replacing) return true;  // a cut staging: this file was not staged yet
  if (f.existed) {
    // In place, or already restored (no backup left).
    if (!ops.Exists(backup)) return true;
    if (source && moved && Failed(ops.Move(target, source->from, false), target, error))
      return false;
    return !Failed(ops.Move(backup, target, true), target, error);
  }
  if (!ops.Exists(target)) return true;
  return !Failed(Dispose(ops, target, source, moved), target, error);
}

// The new file is in its place: nothing staged is left, and a replaced file
// still has its backup (an undo removes it when it restores the file).
bool InPlace(TFileOps& ops, const std::wstring& folder, const JournalFile& f) {
  if (ops.Exists(Staged(folder, f.name))) return false;
  return ops.Exists(f.existed ? Backup(folder, f.name) : In(folder, f.name));
}

// Completes a run whose files are all in place. What cannot be removed
// here does not make the installation less whole: a backup held by a viewer
// stays a stray file, and a journal that stays is completed again (the
// finish repeated) by the next run.
void Complete(TFileOps& ops, const std::wstring& folder, const Journal& journal,
              const FinishFn& finish) {
  if (finish) finish(journal);
  for (const auto& f : journal.files) {
    const std::wstring backup = Backup(folder, f.name);
    if (f.existed && ops.Exists(backup)) ops.Remove(backup);
  }
  RemoveJournal(ops, folder);
}

// Undoes a run from whatever point it reached. `files` and `moved` are the
// run's own (an undo in the same process), or null for a cut run: then new
// content is only removed.
bool Undo(TFileOps& ops, const std::wstring& folder, Journal& journal,
          const std::vector<TNewFile>* files, const std::vector<bool>* moved, TxnError& error) {
  const bool replacing = journal.state != JournalState::kStaging;
  if (replacing && journal.state != JournalState::kRollingBack) {
    journal.state = JournalState::kRollingBack;
    // Best effort: without the new state a cut undo is still recognised, as
    // a restored file no longer has its backup (InPlace).
    WriteJournal(ops, folder, journal);
  }
  // Last placed, first restored: the uninstaller, which runs the recovery
  // of its own folder, is old again from the first step of an undo.
  bool ok = true;
  for (size_t i = journal.files.size(); i-- > 0;) {
    const TNewFile* source = files ? &(*files)[i] : nullptr;
    const bool wasMoved = moved && i < moved->size() && (*moved)[i];
    TxnError failure;
    if (!Restore(ops, folder, journal.files[i], replacing, source, wasMoved, failure)) {
      if (ok) error = failure;
      ok = false;
    }
  }
  if (!ok) return false;
  if (Failed(RemoveJournal(ops, folder), In(folder, kJournalName), error)) return false;
  RemoveMadeFolders(ops, journal);
  return true;
}

}  // namespace

OsError WriteJournal(TFileOps& ops, const std::wstring& folder, const Journal& journal) {
  const std::wstring temp = In(folder, kJournalNewName);
  OsError code = ops.Write(temp, JournalText(journal));
  if (code == 0) code = ops.Move(temp, In(folder, kJournalName), true);
  if (code != 0) ops.Remove(temp);
  return code;
}

size_t TReplaceRun::MovedCount() const {
  size_t n = 0;
  for (bool m : moved_) n += m ? 1 : 0;
  return n;
}

bool TReplaceRun::Stage(const TNewFile& file, TxnError& error) {
  if (staging) staging(file.name);
  const std::wstring to = Staged(folder_, file.name);
  unsigned long long expected = file.bytes.size(), size = 0;
  if (file.from.empty()) {
    if (Failed(ops_.Write(to, file.bytes), to, error)) return false;
  } else {
    if (!ops_.SizeOf(file.from, expected)) return !Failed(kErrorFileNotFound, file.from, error);
    OsError code = kErrorNotSameVolume;
    if (file.movable) {
      code = ops_.Move(file.from, to, true);
      if (code == 0) moved_.back() = true;
    }
    // Copied only across volumes (or for files that must stay where they are).
    if (code == kErrorNotSameVolume) code = ops_.Copy(file.from, to);
    if (Failed(code, to, error)) return false;
  }
  if (!ops_.SizeOf(to, size) || size != expected) return !Failed(kErrorSizeMismatch, to, error);
  return true;
}

bool TReplaceRun::Place(const JournalFile& f, TxnError& error) {
  const std::wstring target = In(folder_, f.name), staged = Staged(folder_, f.name),
                     backup = Backup(folder_, f.name);
  if (f.keepInPlace && f.existed) {
    if (Failed(ops_.Copy(target, backup), backup, error)) return false;
    return !Failed(ops_.Move(staged, target, true), target, error);
  }
  if (f.existed && Failed(ops_.Move(target, backup, false), target, error)) return false;
  return !Failed(ops_.Move(staged, target, false), target, error);
}

bool TReplaceRun::Run(Journal journal, const std::vector<TNewFile>& files, const FinishFn& finish,
                      TxnError& error) {
  journal.state = JournalState::kStaging;
  journal.files.clear();
  moved_.clear();
  for (const auto& f : files) {
    JournalFile jf;
    jf.name = f.name;
    jf.existed = ops_.Exists(In(folder_, f.name));
    jf.keepInPlace = f.keepInPlace && jf.existed;
    journal.files.push_back(jf);
  }
  // Names left by a run cut before it wrote its journal are stale: a backup
  // of this name must be this run's own when the run is undone.
  for (const auto& f : journal.files) {
    for (const std::wstring& stale : {Staged(folder_, f.name), Backup(folder_, f.name)}) {
      if (ops_.Exists(stale) && Failed(ops_.Remove(stale), stale, error)) {
        RemoveMadeFolders(ops_, journal);
        return false;
      }
    }
  }
  const std::wstring journalPath = In(folder_, kJournalName);
  if (Failed(WriteJournal(ops_, folder_, journal), journalPath, error)) {
    RemoveMadeFolders(ops_, journal);
    return false;
  }
  TxnError failure;
  for (const auto& f : files) {
    moved_.push_back(false);
    if (!Stage(f, failure)) {
      error = failure;
      Undo(ops_, folder_, journal, &files, &moved_, failure);
      return false;
    }
  }
  journal.state = JournalState::kReplacing;
  bool ok = !Failed(WriteJournal(ops_, folder_, journal), journalPath, failure);
  for (size_t i = 0; ok && i < journal.files.size(); ++i) ok = Place(journal.files[i], failure);
  if (ok) {
    journal.state = JournalState::kPlaced;
    ok = !Failed(WriteJournal(ops_, folder_, journal), journalPath, failure);
  }
  if (!ok) {
    error = failure;
    Undo(ops_, folder_, journal, &files, &moved_, failure);
    return false;
  }
  // Every file is in place: from here the run only goes forward.
  Complete(ops_, folder_, journal, finish);
  return true;
}

RecoveryResult Recover(TFileOps& ops, const std::wstring& folder, const FinishFn& finish,
                       TxnError& error) {
  const std::wstring path = In(folder, kJournalName);
  std::string text, why;
  Journal journal;
  if (!ops.Read(path, text)) {
    // A run cut while it wrote its first journal has changed nothing else.
    const std::wstring temp = In(folder, kJournalNewName);
    if (!ops.Exists(temp)) return RecoveryResult::kNothing;
    return Failed(ops.Remove(temp), temp, error) ? RecoveryResult::kFailed
                                                 : RecoveryResult::kRolledBack;
  }
  if (!ParseJournal(text, journal, why)) {
    error.path = path;
    error.code = kErrorInvalidData;
    return RecoveryResult::kFailed;
  }
  bool forward = journal.state == JournalState::kPlaced;
  if (journal.state == JournalState::kReplacing) {
    // Cut after its last rename but before it said so: complete it.
    forward = true;
    for (const auto& f : journal.files) forward = forward && InPlace(ops, folder, f);
  }
  if (forward) {
    // Said before any backup goes: a completion cut in turn must not be
    // taken for a run to undo once its backups are missing.
    if (journal.state != JournalState::kPlaced) {
      journal.state = JournalState::kPlaced;
      if (Failed(WriteJournal(ops, folder, journal), path, error)) return RecoveryResult::kFailed;
    }
    Complete(ops, folder, journal, finish);
    return RecoveryResult::kRolledForward;
  }
  return Undo(ops, folder, journal, nullptr, nullptr, error) ? RecoveryResult::kRolledBack
                                                             : RecoveryResult::kFailed;
}

const wchar_t* RecoveryText(RecoveryResult result) {
  switch (result) {
    case RecoveryResult::kNothing:
      return L"nothing to recover";
    case RecoveryResult::kRolledBack:
      return L"a cut run was undone";
    case RecoveryResult::kRolledForward:
      return L"a cut run was completed";
    case RecoveryResult::kFailed:
      break;
  }
  return L"a cut run could not be finished";
}

}  // namespace engine
