#include "app/PictureDialog.h"
#include "platform/PictureFile.h"

#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace charcell {
namespace {

const QString kDesktopEntry = CHARCELL_SOURCE_DIR "/packaging/charcell.desktop";

// The value of the entry's key, from the file as installed.
QString EntryValue(const QString& key) {
  QFile file(kDesktopEntry);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << kDesktopEntry.toStdString();
  for (const QString& line : QString::fromUtf8(file.readAll()).split('\n'))
    if (line.startsWith(key + "=")) return line.mid(key.size() + 1);
  return {};
}

// The kinds of picture the open dialog offers, as MIME types: the patterns of
// all its entries, less the metafiles, which it names but the engine refuses
// to show.
std::set<std::string> OpenDialogTypes() {
  const PictureDialog dialog(PictureDialog::Kind::Open, nullptr);
  const QMimeDatabase mimes;
  static const QRegularExpression inBrackets(R"(\(([^)]*)\))");
  std::set<std::string> types;
  for (const QString& entry : dialog.nameFilters()) {
    for (const QString& pattern : inBrackets.match(entry).captured(1).split(' ', Qt::SkipEmptyParts)) {
      const std::string file = "picture" + pattern.mid(1).toStdString();
      if (HasPictureKind(file) && PictureKindOf(file) == PictureKind::Metafile) continue;
      const QMimeType type = mimes.mimeTypeForFile(QString::fromStdString(file), QMimeDatabase::MatchExtension);
      EXPECT_FALSE(type.isDefault()) << "no MIME type is known for " << file;
      types.insert(type.name().toStdString());
    }
  }
  return types;
}

TEST(DesktopEntry, OffersToOpenTheKindsTheOpenDialogOpensAndPassesTheFile) {
  std::set<std::string> listed;
  for (const QString& type : EntryValue("MimeType").split(';', Qt::SkipEmptyParts)) listed.insert(type.toStdString());
  const std::set<std::string> opened = OpenDialogTypes();
  ASSERT_GE(opened.size(), 5u) << "the open dialog offers fewer kinds than BMP, JPEG, PNG, TIFF and GIF";
  EXPECT_EQ(listed, opened);
  // One file, as the window opens one; a file manager starts one window for each.
  EXPECT_EQ(EntryValue("Exec"), "charcell %f");
}

TEST(DesktopEntry, DesktopFileValidateFindsNothingToSay) {
  QProcess validate;
  validate.setProcessChannelMode(QProcess::MergedChannels);
  validate.start("desktop-file-validate", {kDesktopEntry});
  ASSERT_TRUE(validate.waitForFinished(30000))
      << "desktop-file-validate did not run (scripts/install-deps.sh installs desktop-file-utils): "
      << validate.errorString().toStdString();
  EXPECT_EQ(validate.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(validate.exitCode(), 0);
  EXPECT_EQ(validate.readAll().toStdString(), "");
}

}  // namespace
}  // namespace charcell
