#pragma once

#include "app/ShownPicture.h"
#include "app/TimedUi.h"
#include "app/Ui.h"
#include "app/WindowSettings.h"
#include "workspace/MissingPicture.h"
#include "workspace/Workspace.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <optional>

class QAction;
class QChartView;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QSettings;
class QStatusBar;

namespace charcell {

class ZoomWindow;

// The main window: the controls under their design names, the menu, and one
// handler per event. The controls hold their own texts: a handler reads what
// it needs from them, runs its engine command on the workspace, and writes
// the command's results into the controls and the views.
class TForm1 : public QMainWindow {
  Q_OBJECT
 public:
  // Ends the process for "離開"; tests put their own in its place.
  using ExitFunction = std::function<void(int status)>;

  // settings: where the recent pictures and the folders are kept between
  // runs; without one they are kept for this run only.
  TForm1(Workspace& ws, Ui& ui, ExitFunction exit = {}, QSettings* settings = nullptr);
  ~TForm1() override;

  // Opens the picture as "開圖" does under "All": from the command line, a
  // drop or the recent pictures.
  void OpenPicture(const QString& path);
  // The pictures named on the command line: the first is opened, as the
  // open dialog opens one picture; the status bar names the others, which
  // are not.
  void OpenPictures(const QStringList& pictures);
  // The zoom window on view 1, 2 or 3, opened by a click on the view.
  void ShowZoom(int view);
  ZoomWindow* zoomWindow() const { return zoom_; }
  WindowSettings& settings() { return settings_; }
  // The status bar's panels: picture, size, threshold, the last command's
  // time, the last report.
  enum Panel { PicturePanel, SizePanel, ThresholdPanel, TimePanel, ReportPanel };
  QLabel* statusPanel(Panel panel) const { return panels_[panel]; }
  // The widget the design's controls sit on, at the design's size; the
  // central widget scrolls it when the window is smaller.
  QWidget* clientArea() const { return client_; }

  QLabel* Image1;
  QFrame* Bevel1;
  QLabel* Label4;
  QLabel* Image2;
  QFrame* Bevel2;
  QLabel* Label6;
  QLabel* Image3;
  QFrame* Bevel3;
  QPushButton* Button2;
  QLabel* Label1;
  QScrollBar* ScrollBar1;
  QLineEdit* Edit1;
  QPlainTextEdit* Memo1;
  QLineEdit* Edit5;
  QLineEdit* Edit6;
  QPlainTextEdit* Memo3;
  QPlainTextEdit* Memo2;
  QChartView* Chart1;
  QChartView* Chart2;
  QLabel* Label2;
  QLineEdit* Edit2;
  QPushButton* Button1;
  QPushButton* Button3;
  QLabel* Label3;
  QLineEdit* Edit3;
  QPushButton* Button4;
  QLabel* Label5;
  QLineEdit* Edit4;
  QLineEdit* Edit7;
  QPushButton* Button5;
  QLineEdit* Edit8;
  QStatusBar* StatusBar1;
  // Added to the design: moves the threshold to Otsu's proposal for the
  // cell's grey levels.
  QPushButton* applyOtsuButton;

  QMenu* N1;
  QAction* N2;
  QMenu* N3;
  QAction* Image11;
  QAction* Image21;
  QAction* N4;
  // Added to the design: the recent pictures and the feature files' folder.
  QMenu* recentPicturesMenu;
  QAction* featureFolderAction;
  QMenu* N5;
  QAction* N6;
  QAction* N7;
  QAction* N11;
  QAction* N8;
  QAction* N9;
  QAction* N10;
  // Added to the design: "說明" > "關於".
  QMenu* helpMenu;
  QAction* aboutAction;

 public slots:
  void N2Click();
  void Image11Click();
  void N4Click();
  void ScrollBar1Change();
  void FormCreate();
  void N9Click();
  void N10Click();
  void N8Click();
  void Button1Click();
  void Button2Click();
  void N7Click();
  void N11Click();
  void Button3Click();
  void Image21Click();
  void Button4Click();
  void Edit1KeyPress(char key);
  void Button5Click();
  // The handlers of the controls added to the design.
  void ShowAbout();
  void ApplyOtsu();
  void ChooseFeatureFolder();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QWidget* client_;
  void CreateControls(QWidget* client);
  void CreateMenu();
  void BindEvents();
  // Runs one handler the way the application dispatches an event: a failure
  // ends it and is shown in the error box, and the window goes on. The views
  // then show the workspace's pictures, whatever the handler got to change.
  void Dispatch(const std::function<void()>& handler);
  // The message box of the commands that go on without a picture.
  void WarnIf(PictureCheck check);
  // The picture commands of the menu that only warn and name themselves.
  void RunPictureCommand(PictureCheck (*command)(Workspace&), const char* name);
  void ShowPictures();
  void ShowLastOperation(const char* name);
  void OpenChoice(const FileChoice& choice);
  // What the window shows of the previous picture's results.
  void ClearResults();
  void ShowRecentPictures();
  void ShowStatus();
  void ShowGreyLevels();
  void PlaceZoomWindow();
  bool StepThreshold(int key);

  Workspace& ws_;
  // Every conversation goes through it, so that a command's time leaves out
  // the time its user spends in them.
  TimedUi ui_;
  ExitFunction exit_;
  // The full path last chosen in the open dialog; empty until one is chosen.
  std::string openDialogFileName_;
  // Once a picture has been opened, the first view takes the size of its picture.
  bool image1FitsPicture_ = false;
  WindowSettings settings_;
  ZoomWindow* zoom_ = nullptr;
  int zoomedView_ = 0;
  // What the three views and the zoom window show.
  std::array<ShownBitmap, 3> shownViews_;
  ShownBitmap shownZoom_;
  QString pictureName_;
  // Whether the picture open has been normalised, and the threshold it has
  // been binarised at, if it has.
  bool normalised_ = false;
  std::optional<int> binarisedAt_;
  double lastCommandMs_ = -1;
  std::array<QLabel*, 5> panels_{};
};

}  // namespace charcell
