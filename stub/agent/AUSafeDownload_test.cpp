// The rules of what an agent download may replace and where it may read.
#include "AUSafeDownload.h"

#include <gtest/gtest.h>

namespace stub {

namespace {

// Built once and shared by the tests. The info and original paths carry folders, which
// AgentOwnFileNames strips.
const std::vector<std::string>& Own() {
  static const std::vector<std::string> own =
      AgentOwnFileNames("kolvarupd.exe", "C:\\App\\kolvar.info", "C:\\App\\kolvar.original");
  return own;
}

// The order is fixed: agent, transient copy, log, info file, signature, original. Here the log
// name derived from the agent is X_kolvarupd.log.
TEST(AUSafeDownload, OwnFileNames) {
  const std::vector<std::string> expected = {"kolvarupd.exe", "X_kolvarupd.exe", "X_kolvarupd.log",
                                             "kolvar.info",   "kolvar.info.sig", "kolvar.original"};
  EXPECT_EQ(Own(), expected);
}

// An empty why means the target is allowed. news.txt passes although it exists, because the record
// lists it in other case. kolvarupd.exe is refused although recorded, since own names are checked
// first. console.exe passes, while con.exe, Com7.txt and clock$.txt do not.
TEST(AUSafeDownload, RefusedTargets) {
  const struct {
    const char* name;
    bool exists;
    const char* record;
    const char* why;  // "" allowed
  } cases[] = {
      {"setup-5.exe", false, "", ""},
      {"news.txt", true, "|setup-4.exe|NEWS.TXT|", ""},  // an earlier download's
      {"kolvar.exe", true, "", "a file in the agent's folder that no download of the agent put there"},
      {"example.ini", true, "|setup.exe|", "a file in the agent's folder that no download of the agent put there"},
      {"kolvar.original", false, "", "a file of the agent itself"},
      {"KOLVAR.ORIGINAL", false, "|kolvar.original|", "a file of the agent itself"},
      {"kolvarupd.exe", true, "|kolvarupd.exe|", "a file of the agent itself"},
      {"x_kolvarupd.exe", false, "", "a file of the agent itself"},
      {"X_kolvarupd.log", false, "", "a file of the agent itself"},
      {"kolvar.info", false, "", "a file of the agent itself"},
      {"kolvar.info.sig", false, "", "a file of the agent itself"},
      {"kolvar.exe.", false, "", "not a name the system keeps as written"},
      {"kolvar.exe ", false, "", "not a name the system keeps as written"},
      {"NUL", false, "", "the name of a device"},
      {"con.exe", false, "", "the name of a device"},
      {"Com7.txt", false, "", "the name of a device"},
      {"COM0", false, "", "the name of a device"},
      {"clock$.txt", false, "", "the name of a device"},
      {"console.exe", false, "", ""},
      {"~kvdl0123ABCD.tmp", false, "", "the name of a temporary download file"},
  };
  for (const auto& c : cases) {
    const TResult allowed = CheckDownloadTarget(c.name, Own(), c.exists, c.record);
    EXPECT_EQ(allowed.Reason(), c.why) << c.name;
    // Reason and truth must agree: a result is true exactly when its reason is empty.
    EXPECT_EQ(static_cast<bool>(allowed), c.why[0] == 0) << c.name;
  }
}

TEST(AUSafeDownload, DownloadRecord) {
  std::string record = RecordDownload("", "news.txt");
  EXPECT_EQ(record, "|news.txt|");
  record = RecordDownload(record, "setup-5.exe");
  record = RecordDownload(record, "NEWS.txt");  // again: moves to the end, once
  EXPECT_EQ(record, "|setup-5.exe|NEWS.txt|");
  EXPECT_TRUE(IsRecordedDownload(record, "news.TXT"));
  EXPECT_FALSE(IsRecordedDownload(record, "news"));
  EXPECT_FALSE(IsRecordedDownload(record, "setup-5.exe|NEWS.txt"));
  EXPECT_FALSE(IsRecordedDownload(record, ""));
  // Only the newest names are kept.
  for (int i = 0; i < 40; ++i) record = RecordDownload(record, "f" + std::to_string(i));
  // After forty more appends, 42 distinct names have been recorded. Only the newest 16 stay, f24
  // to f39, so f23 and setup-5.exe are gone.
  EXPECT_FALSE(IsRecordedDownload(record, "setup-5.exe"));
  EXPECT_FALSE(IsRecordedDownload(record, "f23"));
  EXPECT_TRUE(IsRecordedDownload(record, "f24"));
  EXPECT_TRUE(IsRecordedDownload(record, "f39"));
}

TEST(AUSafeDownload, SourceUse) {
  EXPECT_EQ(NetworkShareOf("\\\\srv\\Up\\v2"), "\\\\SRV\\UP");
  EXPECT_EQ(NetworkShareOf("//srv/up"), "\\\\SRV\\UP");
  // There is no backslash after the server, so there is no share.
  EXPECT_EQ(NetworkShareOf("\\\\srv"), "");
  EXPECT_EQ(NetworkShareOf("C:\\up"), "");

  // When the own UpdateURL is a folder, the result is F even for a web base. A network base needs
  // the same share as the own one.
  const auto F = TSourceUse::FolderThenWeb, W = TSourceUse::WebOnly, R = TSourceUse::Refused;
  const struct {
    const char* base;
    const char* own;
    TSourceUse use;
  } cases[] = {
      {"http://up.example/kv", "http://up.example/info", W},
      {"up.example/kv", "https://up.example/info", W},
      {"D:\\Drop", "http://up.example/info", R},
      {"\\\\evil\\share", "http://up.example/info", R},
      {"//evil/share", "http://up.example/info", R},
      {"\\\\evil\\share", "C:\\Updates", R},
      {"\\\\srv\\up\\v2", "\\\\SRV\\UP", F},
      {"//srv/up", "\\\\srv\\up\\info", F},
      {"\\\\srv\\other", "\\\\srv\\up", R},
      {"\\\\?\\UNC\\srv\\up", "\\\\srv\\up", R},
      {"D:\\Drop", "C:\\Updates", F},
      {"D:\\Drop", " \\\\srv\\up", F},
      {"http://up.example/kv", "C:\\Updates", F},
  };
  // Compared as ints, with both inputs named in the failure message.
  for (const auto& c : cases)
    EXPECT_EQ(int(DownloadSourceUse(c.base, c.own)), int(c.use)) << c.base << " / " << c.own;
}

}  // namespace

}  // namespace stub
