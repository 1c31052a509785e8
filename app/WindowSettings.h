#pragma once

#include <QSettings>
#include <QStringList>

#include <memory>

namespace charcell {

// What the window keeps between runs: the recent pictures, the folder last
// opened from and the folder the feature files go into. Without a settings
// store of its own (the tests), it keeps them for the run only.
class WindowSettings {
 public:
  static constexpr int kRecentCount = 8;

  explicit WindowSettings(QSettings* store = nullptr);

  QStringList RecentPictures() const;
  // Puts the picture first among the recent ones and its folder as the last.
  void PictureOpened(const QString& path);
  QString LastFolder() const;
  // Empty until the user chooses one: the current directory then.
  QString FeatureFolder() const;
  void SetFeatureFolder(const QString& folder);

 private:
  std::unique_ptr<QSettings> own_;
  QSettings* store_;
};

}  // namespace charcell
