#include "app/WindowSettings.h"

#include <QFileInfo>

namespace charcell {

// An empty file name leaves QSettings with nothing to write to: it then holds
// its values in memory only.
WindowSettings::WindowSettings(QSettings* store)
    : own_(store ? nullptr : std::make_unique<QSettings>(QString(), QSettings::IniFormat)),
      store_(store ? store : own_.get()) {}

QStringList WindowSettings::RecentPictures() const { return store_->value("recentPictures").toStringList(); }

void WindowSettings::PictureOpened(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  QStringList recent = RecentPictures();
  recent.removeAll(absolute);
  recent.prepend(absolute);
  while (recent.size() > kRecentCount) recent.removeLast();
  store_->setValue("recentPictures", recent);
  store_->setValue("lastFolder", QFileInfo(absolute).absolutePath());
}

QString WindowSettings::LastFolder() const { return store_->value("lastFolder").toString(); }

QString WindowSettings::FeatureFolder() const { return store_->value("featureFolder").toString(); }

void WindowSettings::SetFeatureFolder(const QString& folder) { store_->setValue("featureFolder", folder); }

}  // namespace charcell
