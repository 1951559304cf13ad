/*
 * Defines each localised text key with its English fallback and the token callers replace, and
 * gathers them in one table. kAll points at the named constants in the order the package's
 * language entry carries them. FindKey searches those pointers, while AllKeys hands out a copy of
 * the same keys built on first use.
 */
#include "LangKeys.h"

#include <cstring>

namespace stub {

namespace lang {

const LangKey kCaption = {"s0", "Zorvan Installation Suite", ""};
const LangKey kExtracting = {"s1", "Extracting Files...", ""};
const LangKey kTempDriveNote = {
    "s2", "Zorvan will extract files to your Temp Drive (<DRIVE>)<P>", "<DRIVE>"};
const LangKey kLowSpaceNote = {
    "s3", "Limited Free Space on your Temp Drive! (<DRIVE>)<P>", "<DRIVE>"};
const LangKey kSpaceRequired = {
    "s4", "<P>Estimated space required on your Temp drive is: <T>  <SPACE_REQ> MB<P>",
    "<SPACE_REQ>"};
const LangKey kSpaceAvailable = {
    "s5", "Free space available on your Temp drive is: <T>  <SPACE_AVAIL> MB<P>",
    "<SPACE_AVAIL>"};
const LangKey kContinueSetup = {"s6", "<P>Continue with Setup?<P>", ""};
const LangKey kBadCrc = {
    "s7", "Bad CRC!<P>This indicates that your setup file might be corrupted...", ""};
const LangKey kInsertDisk = {
    "s8", "Please insert <B>DISK #<DISK_NUM></B> and press OK to continue", "<DISK_NUM>"};
const LangKey kDownloading = {"s10", "Downloading File...", ""};
const LangKey kDownloadQuestion = {
    "s11",
    "<b>INTERNET DOWNLOAD</b><p><p>Zorvan will download the Setup File from the "
    "Internet...<p>Please make sure your Internet connection is properly set.<p><p>"
    "Continue with Setup?<p><P>Size: <SIZE> MB<P>",
    "<SIZE>"};
const LangKey kNoConnection = {
    "s12", "No valid Internet Connection.<p>Can not Download File!", ""};

const LangKey kBtnText = {"BtnText", "|&OK|&Cancel|&Yes|&No|&Abort|&Retry|&Ignore|", ""};
const LangKey kError = {"Error", "Error", ""};
const LangKey kAttention = {"Attention", "Attention", ""};
const LangKey kConfirm = {"Confirm", "Confirm", ""};

const LangKey kCharset = {"Charset", "0", ""};
const LangKey kFontSize = {"FontSize", "8", ""};
const LangKey kFontName = {"FontName", "Tahoma", ""};

namespace {

// This order, not the order of the declarations, is what AllKeys reports, so the font keys come
// first.
const LangKey* const kAll[] = {
    &kCharset,      &kFontSize,        &kFontName,     &kCaption,     &kExtracting,
    &kTempDriveNote, &kLowSpaceNote,   &kSpaceRequired, &kSpaceAvailable,
    &kContinueSetup, &kBadCrc,         &kInsertDisk,   &kDownloading, &kDownloadQuestion,
    &kNoConnection, &kBtnText,         &kAttention,    &kConfirm,     &kError,
};
constexpr std::size_t kAllCount = sizeof kAll / sizeof kAll[0];

// A plain array of the keys, built once from the named constants so that the
// table and the names can never disagree.
struct KeyArray {
  LangKey keys[kAllCount];
  KeyArray() {
    for (std::size_t i = 0; i < kAllCount; ++i) keys[i] = *kAll[i];
  }
};

// A function-local static is built on the first call and kept for the process, so the array
// AllKeys returns stays valid after the call.
const KeyArray& Keys() {
  static const KeyArray keys;
  return keys;
}

}  // namespace

const LangKey* AllKeys(std::size_t* count) {
  if (count) *count = kAllCount;
  return Keys().keys;
}

const LangKey* FindKey(const std::string& name) {
  // A linear, exact, case-sensitive scan. The pointer returned is the named constant itself, not
  // an element of the AllKeys copy.
  for (std::size_t i = 0; i < kAllCount; ++i)
    if (name == kAll[i]->name) return kAll[i];
  return nullptr;
}

std::string FillPlaceholder(const LangKey& key, const std::string& text,
                            const std::string& value) {
  const std::size_t len = std::strlen(key.placeholder);
  // An empty token would be found at every position without advancing `from`, so the loop below
  // would never end.
  if (len == 0) return text;
  std::string out;
  std::size_t from = 0;
  // Each search resumes in the original text just past the last token, so inserted values are
  // never searched. For example, "(<DRIVE>) and (<DRIVE>)" with "C:" finds the token at 1 and 15,
  // giving "(C:) and (C:)".
  for (std::size_t at; (at = text.find(key.placeholder, from)) != std::string::npos;
       from = at + len) {
    out.append(text, from, at - from);
    out += value;
  }
  // Copies what follows the last token, or the whole text when there was none.
  out.append(text, from, std::string::npos);
  return out;
}

}  // namespace lang

}  // namespace stub
