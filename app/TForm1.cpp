#include "app/TForm1.h"

#include "app/ChartView.h"
#include "app/OpenEntries.h"
#include "app/PictureNotOpened.h"
#include "app/ScreenPlace.h"
#include "app/ShownPicture.h"
#include "app/WindowMessages.h"
#include "app/ZoomWindow.h"
#include "features/FeatureCharts.h"
#include "features/FeatureCommands.h"
#include "imaging/CellGreyLevels.h"
#include "imaging/ImagingCommands.h"
#include "imaging/Normalisation.h"
#include "pictures/OpenPicture.h"
#include "pictures/PictureEntries.h"
#include "pictures/SavePicture.h"
#include "platform/Failure.h"
#include "platform/qt/BitmapImage.h"

#include <QChartView>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMimeData>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

namespace charcell {
namespace {

constexpr int kClientWidth = 868;
constexpr int kClientHeight = 598;
constexpr int kStatusBarHeight = 19;
constexpr int kThresholdPageStep = 16;
constexpr QSize kImage1Box(320, 240);
constexpr QSize kImage3Box(320, 150);

template <typename Control>
Control* Place(Control* control, int left, int top, int width, int height) {
  control->setGeometry(left, top, width, height);
  return control;
}

QLabel* PlaceLabel(QWidget* client, int left, int top) {
  auto* label = new QLabel(client);
  label->move(left, top);
  label->setFixedHeight(13);
  return label;
}

QFrame* PlaceBevel(QWidget* client, int left, int top, int width, int height) {
  auto* bevel = Place(new QFrame(client), left, top, width, height);
  bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  bevel->setAttribute(Qt::WA_TransparentForMouseEvents);
  return bevel;
}

QLabel* PlaceImage(QWidget* client, int left, int top, int width, int height) {
  auto* image = Place(new QLabel(client), left, top, width, height);
  image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return image;
}

// Memo texts are written with their lines ended by CR LF, as the saved file
// holds them.
QString MemoLines(const std::string& text) { return QString::fromStdString(text).replace("\r\n", "\n"); }

QPlainTextEdit* PlaceMemo(QWidget* client, int left, int top, const std::string& designText) {
  auto* memo = Place(new QPlainTextEdit(client), left, top, 185, 89);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo->setPlainText(MemoLines(designText));
  return memo;
}

QChartView* PlaceChart(QWidget* client, int top, const LineChart& chart) {
  auto* view = Place(new QChartView(BuildChart(chart), client), 416, top, ChartWidth, ChartHeight);
  view->setFrameStyle(QFrame::Box | QFrame::Plain);
  view->setLineWidth(1);
  view->setFocusPolicy(Qt::TabFocus);
  return view;
}

void SetText(QLineEdit* edit, const std::string& text) {
  const QString value = QString::fromStdString(text);
  if (edit->text() != value) edit->setText(value);
}

void SetText(QPlainTextEdit* memo, const std::string& text) {
  const QString value = MemoLines(text);
  if (memo->toPlainText() != value) memo->setPlainText(value);
}

std::string MemoText(const QPlainTextEdit* memo) {
  return memo->toPlainText().replace("\n", "\r\n").toStdString();
}

QSize SizeOf(const Bitmap& picture) { return QSize(picture.Width(), picture.Height()); }

// The first local file among the dropped ones, if any.
QString DroppedFile(const QMimeData* data) {
  if (data == nullptr) return {};
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) return url.toLocalFile();
  return {};
}

// Why files cannot be written into the folder, as far as the folder tells.
QString FolderProblem(const QString& folder, int error) {
  const QFileInfo info(folder);
  if (!info.exists()) return "資料夾不存在";
  if (!info.isDir()) return "不是資料夾";
  if (!info.isWritable()) return "沒有寫入的權限";
  return QString::fromLocal8Bit(std::strerror(error));
}

// Why "存圖" > "Image1" wrote nothing under the dialog's entry, and which
// choice would have written the picture.
std::string NothingSavedText(const std::string& path, int entry) {
  QString chosen = "這一項";
  if (entry >= 1 && entry <= static_cast<int>(std::size(kPictureFilters))) {
    const PictureFilter& filter = kPictureFilters[entry - 1];
    chosen = QString("「%1」(%2)").arg(filter.description, filter.patterns);
  }
  QString what = "結果圖是點陣圖，不能存成圖示或中繼檔。要存成 BMP 請選「All」，JPEG 請選「JPEG Image File」(*.jpg)。";
  if (entry == 3) what = "要存成 JPEG 請選第一個「JPEG Image File」(*.jpg)。";
  if (entry == 4) what = "要存成 BMP 請選「All」，或用「存圖」>「Image2」。";
  return QString("沒有寫入任何檔案，%1 並未存檔。\n「存圖」>「Image1」只在「All」(BMP) 與「JPEG Image File」(*.jpg) "
                 "兩項下寫檔，選的是 %2。\n%3")
      .arg(QString::fromStdString(path), chosen, what)
      .toStdString();
}

void EndProcess(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace

TForm1::TForm1(Workspace& ws, Ui& ui, ExitFunction exit, QSettings* settings)
    : ws_(ws), ui_(ui), exit_(exit ? std::move(exit) : ExitFunction(EndProcess)), settings_(settings) {
  setWindowTitle("Form1");
  setFont(QFont("MS Sans Serif", 8));
  // A window made smaller than the design keeps every control reachable by
  // scrolling rather than cutting the far ones off.
  auto* scroller = new QScrollArea(this);
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setWidgetResizable(true);
  client_ = new QWidget;
  client_->setMinimumSize(kClientWidth, kClientHeight - kStatusBarHeight);
  scroller->setWidget(client_);
  setCentralWidget(scroller);
  CreateControls(client_);
  CreateMenu();
  BindEvents();
  move(100, 49);
  resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
  setAcceptDrops(true);
  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::CreateControls(QWidget* client) {
  Image1 = PlaceImage(client, 8, 56, 320, 240);
  Bevel1 = PlaceBevel(client, 8, 56, 320, 240);
  Label4 = PlaceLabel(client, 8, 24);
  Image2 = PlaceImage(client, 416, 56, 46, 90);
  Bevel2 = PlaceBevel(client, 416, 56, 46, 90);
  Label6 = PlaceLabel(client, 416, 32);
  Image3 = PlaceImage(client, 512, 16, 320, 150);
  Bevel3 = PlaceBevel(client, 512, 16, 320, 150);
  Button2 = Place(new QPushButton(client), 72, 304, 81, 25);
  Label1 = PlaceLabel(client, 16, 328);
  ScrollBar1 = Place(new QScrollBar(Qt::Horizontal, client), 16, 352, 121, 17);
  ScrollBar1->setRange(0, 255);
  ScrollBar1->setSingleStep(1);
  ScrollBar1->setPageStep(1);
  Edit1 = Place(new QLineEdit(client), 152, 352, 33, 21);
  Memo1 = PlaceMemo(client, 200, 352, "Memo1\r\n");
  Edit5 = Place(new QLineEdit(client), 16, 400, 121, 21);
  Edit6 = Place(new QLineEdit(client), 16, 432, 121, 21);
  Memo3 = PlaceMemo(client, 8, 464, "Memo3\r\n");
  Memo2 = PlaceMemo(client, 200, 464, "Memo2\r\n");
  Chart1 = PlaceChart(client, 184, ColumnChart(ws_));
  Chart2 = PlaceChart(client, 320, RowChart(ws_));
  Label2 = PlaceLabel(client, 416, 464);
  Edit2 = Place(new QLineEdit(client), 520, 464, 57, 21);
  Button1 = Place(new QPushButton(client), 600, 464, 65, 25);
  Button3 = Place(new QPushButton(client), 688, 464, 91, 25);
  Label3 = PlaceLabel(client, 416, 504);
  Edit3 = Place(new QLineEdit(client), 520, 504, 57, 21);
  Button4 = Place(new QPushButton(client), 600, 504, 75, 25);
  Label5 = PlaceLabel(client, 416, 544);
  Edit4 = Place(new QLineEdit(client), 520, 544, 57, 21);
  Edit7 = Place(new QLineEdit(client), 608, 536, 73, 21);
  Button5 = Place(new QPushButton(client), 720, 536, 75, 25);
  Edit8 = Place(new QLineEdit(client), 816, 536, 41, 21);
  applyOtsuButton = Place(new QPushButton("套用 Otsu", client), 720, 504, 75, 25);

  // The threshold is set from the keyboard too: it takes the focus.
  ScrollBar1->setFocusPolicy(Qt::StrongFocus);
  for (auto* view : {Image1, Image2, Image3}) view->setCursor(Qt::PointingHandCursor);
  Image1->setToolTip("開啟的圖；按一下放大檢視 (Ctrl+1)");
  Image2->setToolTip("處理後的圖；按一下放大檢視 (Ctrl+2)");
  Image3->setToolTip("特徵的圖；按一下放大檢視 (Ctrl+3)");
  ScrollBar1->setToolTip("二值化的門檻 0 至 255：拖曳，或用方向鍵 (1)、Page Up/Down (16)、Home/End");
  Edit1->setToolTip("門檻；按 Enter 以捲軸的位置二值化");
  Button1->setToolTip("計算投影、中垂線與中間水平交點數及面積");
  Button2->setToolTip("把圖形標準化為 46 x 90 的格子");
  Button3->setToolTip("把特徵參數存成八個檔案，放在「檔案」>「特徵檔資料夾…」選的資料夾");
  Button4->setToolTip("計算鏈碼");
  Button5->setToolTip("計算 Otsu 建議的門檻，不改變目前的門檻");
  applyOtsuButton->setToolTip("把門檻設為 Otsu 為格子的灰階建議的值並二值化");

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setFixedHeight(kStatusBarHeight);
  StatusBar1->setSizeGripEnabled(false);
  for (std::size_t panel = 0; panel < panels_.size(); ++panel) {
    panels_[panel] = new QLabel(StatusBar1);
    panels_[panel]->setMinimumWidth(50);
    StatusBar1->addWidget(panels_[panel], panel == ReportPanel ? 1 : 0);
  }
  setStatusBar(StatusBar1);

  QWidget* const tabOrder[] = {ScrollBar1, Edit1, Edit2,  Edit3, Edit4,  Edit5, Edit6,
                               Chart1,     Chart2, Button1, Button2, Memo1, Button3, Memo2,
                               Button4,    Edit7, Memo3,  Button5, Edit8};
  for (std::size_t i = 1; i < std::size(tabOrder); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void TForm1::CreateMenu() {
  N1 = menuBar()->addMenu("檔案");
  N2 = N1->addAction("開圖");
  N2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  // Ctrl+S is only shown beside the submenu; it starts nothing.
  N3 = N1->addMenu("存圖\tCtrl+S");
  Image11 = N3->addAction("Image1");
  Image21 = N3->addAction("Image2");
  recentPicturesMenu = new QMenu("最近開啟的圖", this);
  N1->insertMenu(N3->menuAction(), recentPicturesMenu);
  featureFolderAction = N1->addAction("特徵檔資料夾…");
  N1->addSeparator();
  N4 = N1->addAction("離開");
  N4->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  N5 = menuBar()->addMenu("圖片處理");
  N6 = N5->addAction("低通濾波");  // has no handler, so it is shown disabled
  N6->setEnabled(false);
  N7 = N5->addAction("高通濾波");
  N11 = N5->addAction("灰階化");
  N8 = N5->addAction("細化法");
  N9 = N5->addAction("擷取輪廓");
  N10 = N5->addAction("反白");

  helpMenu = menuBar()->addMenu("說明");
  aboutAction = helpMenu->addAction("關於");
  ShowRecentPictures();
}

void TForm1::BindEvents() {
  connect(N2, &QAction::triggered, this, &TForm1::N2Click);
  connect(Image11, &QAction::triggered, this, &TForm1::Image11Click);
  connect(Image21, &QAction::triggered, this, &TForm1::Image21Click);
  connect(N4, &QAction::triggered, this, &TForm1::N4Click);
  connect(N7, &QAction::triggered, this, &TForm1::N7Click);
  connect(N11, &QAction::triggered, this, &TForm1::N11Click);
  connect(N8, &QAction::triggered, this, &TForm1::N8Click);
  connect(N9, &QAction::triggered, this, &TForm1::N9Click);
  connect(N10, &QAction::triggered, this, &TForm1::N10Click);
  connect(aboutAction, &QAction::triggered, this, &TForm1::ShowAbout);
  connect(featureFolderAction, &QAction::triggered, this, &TForm1::ChooseFeatureFolder);
  connect(applyOtsuButton, &QPushButton::clicked, this, &TForm1::ApplyOtsu);
  // Not an action: "存圖" keeps showing the shortcut beside its submenu.
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this), &QShortcut::activated, this,
          &TForm1::Image11Click);
  const Qt::Key viewKeys[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3};
  for (int view = 1; view <= 3; ++view)
    connect(new QShortcut(QKeySequence(Qt::CTRL | viewKeys[view - 1]), this), &QShortcut::activated, this,
            [this, view] { ShowZoom(view); });
  for (auto* view : {Image1, Image2, Image3}) view->installEventFilter(this);
  ScrollBar1->installEventFilter(this);
  connect(ScrollBar1, &QScrollBar::valueChanged, this, &TForm1::ScrollBar1Change);
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
  Edit1->installEventFilter(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    const QLabel* views[] = {Image1, Image2, Image3};
    for (int view = 1; view <= 3; ++view)
      if (watched == views[view - 1]) ShowZoom(view);
  }
  if (watched == ScrollBar1 && event->type() == QEvent::KeyPress)
    return StepThreshold(static_cast<QKeyEvent*>(event)->key());
  if (watched == Edit1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      Edit1KeyPress('\r');
    } else if (!key->text().isEmpty()) {
      Edit1KeyPress(static_cast<char>(key->text().front().toLatin1()));
    }
  }
  return false;  // the edit box goes on handling the key as usual
}

void TForm1::FormCreate() {
  for (auto* edit : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8}) edit->clear();
  Label4->clear();
  Label1->setText("二值化   ");
  Label2->setText("中垂線交點數     ");
  Label3->setText("中間水平交點數     ");
  Label5->setText("面積大小    ");
  Label6->setText("");
  Button1->setText("產生特徵");
  Button2->setText("圖形標準化");
  Button3->setText("儲存特徵參數");
  Button4->setText("編碼");
  Button5->setText("Otsu");
  for (auto* label : {Label1, Label2, Label3, Label4, Label5, Label6}) label->adjustSize();
}

void TForm1::Dispatch(const std::function<void()>& handler) {
  QElapsedTimer timer;
  timer.start();
  const qint64 conversationsBefore = ui_.ConversationNanoseconds();
  const auto finish = [&] {
    const qint64 conversing = ui_.ConversationNanoseconds() - conversationsBefore;
    lastCommandMs_ = static_cast<double>(timer.nsecsElapsed() - conversing) / 1e6;
    ShowStatus();
  };
  // What the command changed before it failed stays changed: show it too.
  const auto fail = [&](const std::string& text) {
    ShowPictures();
    finish();
    ui_.ShowError(text);
  };
  try {
    handler();
  } catch (const MissingPicture& warning) {
    ui_.ShowMessage(warning.what());  // the command did nothing
  } catch (const PictureNotOpened& failure) {
    fail(WindowErrorText(failure.what()) + "\n" + failure.path);
    return;
  } catch (const std::exception& failure) {
    fail(WindowErrorText(failure.what()));
    return;
  }
  ShowPictures();
  finish();
}

void TForm1::WarnIf(PictureCheck check) {
  if (check == PictureCheck::Missing) ui_.ShowMessage(kMissingPictureWarning);
}

void TForm1::RunPictureCommand(PictureCheck (*command)(Workspace&), const char* name) {
  Dispatch([this, command, name] {
    WarnIf(command(ws_));
    ShowLastOperation(name);
  });
}

// The first view fits its picture within the design's box, never beyond it,
// so that no picture covers the controls. Once stretched, the second view is
// handed its picture at the box's size when larger, leaving it nothing to
// scale. A view whose picture no command changed is not drawn again: with a
// photo of many million pixels open, each step of the threshold would
// otherwise scale it down anew.
void TForm1::ShowPictures() {
  const QSize image1Size = ShownSize(SizeOf(ws_.Image1), kImage1Box, Enlarge::TinyPictures);
  if (image1FitsPicture_ && !ws_.Image1.Empty()) Image1->resize(image1Size);
  const QSize image2Size = Image2->hasScaledContents() ? StretchedSize(SizeOf(ws_.Image2), Image2->size())
                                                       : ShownSize(SizeOf(ws_.Image2), Image2->size(), Enlarge::Never);
  const std::pair<QLabel*, QSize> views[] = {
      {Image1, image1Size}, {Image2, image2Size}, {Image3, ShownSize(SizeOf(ws_.Image3), kImage3Box, Enlarge::Never)}};
  const Bitmap* pictures[] = {&ws_.Image1, &ws_.Image2, &ws_.Image3};
  for (std::size_t i = 0; i < std::size(views); ++i) {
    const auto& [view, size] = views[i];
    if (!shownViews_[i].Changes(*pictures[i], size)) continue;
    if (pictures[i]->Empty()) {
      view->clear();
    } else {
      view->setPixmap(QPixmap::fromImage(PictureAtSize(*pictures[i], size)));
    }
  }
  if (zoom_ != nullptr && zoomedView_ != 0 && shownZoom_.Changes(*pictures[zoomedView_ - 1], {}))
    zoom_->UpdatePicture(QString("Image%1").arg(zoomedView_), ImageOfBitmap(*pictures[zoomedView_ - 1]));
  ShowGreyLevels();
}

// The name of the picture command whose result the second view shows.
void TForm1::ShowLastOperation(const char* name) {
  Label4->setText(QString::fromUtf8(name));
  Label4->adjustSize();
}

// "開圖": the dialog's choice is remembered, the first view fits its picture
// from now on, and the second view stretches its picture once the views have
// been given one; the title shows the file once it has been read.
void TForm1::N2Click() {
  Dispatch([this] {
    ui_.SetOpenFolder(settings_.LastFolder().toStdString());
    const std::optional<FileChoice> choice = ui_.ExecuteOpenDialog();
    if (choice) OpenChoice(*choice);
  });
}

void TForm1::OpenPicture(const QString& path) {
  Dispatch([this, path] { OpenChoice(FileChoice{path.toStdString(), kAllPicturesEntry}); });
}

void TForm1::OpenPictures(const QStringList& pictures) {
  if (pictures.isEmpty()) return;
  OpenPicture(pictures.front());
  if (pictures.size() == 1) return;
  QStringList others;
  for (qsizetype i = 1; i < pictures.size(); ++i) others << QFileInfo(pictures[i]).fileName();
  panels_[ReportPanel]->setText(
      QString("一次只開一個圖，另外 %1 個沒有開啟：%2").arg(others.size()).arg(others.join("、")));
}

// A picture read into the planes starts afresh: nothing shown of the
// previous picture's results stays beside it.
void TForm1::OpenChoice(const FileChoice& choice) {
  openDialogFileName_ = choice.path;
  image1FitsPicture_ = true;
  try {
    OpenPictureFile(ws_, choice.path, OpeningEntry(choice.entry), [this] { Image2->setScaledContents(true); });
  } catch (const Failure& failure) {
    // A decoder's message says what is wrong, not with which file.
    if (!failure.Path().empty()) throw;
    throw PictureNotOpened(failure.what(), choice.path);
  }
  setWindowTitle(QString::fromStdString(choice.path));
  const QString path = QString::fromStdString(choice.path);
  pictureName_ = QFileInfo(path).fileName();
  settings_.PictureOpened(path);
  ShowRecentPictures();
  ClearResults();
}

// Everything that describes the previous picture: its measurements, its
// feature picture, the last command's name, the threshold it was binarised
// at and Otsu's proposal. The scroll bar stays where the user left it.
void TForm1::ClearResults() {
  const LineChart none{};
  ShowSeries(*Chart1->chart(), none);
  ShowSeries(*Chart2->chart(), none);
  for (auto* memo : {Memo1, Memo2, Memo3}) memo->clear();
  for (auto* edit : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8}) edit->clear();
  ws_.Image3 = Bitmap();
  ShowLastOperation("");
  normalised_ = false;
  binarisedAt_.reset();
  panels_[ReportPanel]->clear();
}

void TForm1::ShowRecentPictures() {
  recentPicturesMenu->clear();
  const QStringList recent = settings_.RecentPictures();
  for (const QString& path : recent)
    connect(recentPicturesMenu->addAction(QDir::toNativeSeparators(path)), &QAction::triggered, this,
            [this, path] { OpenPicture(path); });
  recentPicturesMenu->setEnabled(!recent.isEmpty());
}

void TForm1::ShowStatus() {
  panels_[PicturePanel]->setText(pictureName_);
  const Bitmap& shown = ws_.Image1.Empty() ? ws_.Image2 : ws_.Image1;
  panels_[SizePanel]->setText(shown.Empty() ? QString() : QString("%1 x %2").arg(shown.Width()).arg(shown.Height()));
  panels_[ThresholdPanel]->setText(binarisedAt_ ? QString("門檻 %1").arg(*binarisedAt_) : QString());
  if (lastCommandMs_ >= 0) panels_[TimePanel]->setText(QString("%1 ms").arg(lastCommandMs_, 0, 'f', 1));
}

// The bars, the proposal and "套用 Otsu" all weigh the same levels: those of
// the cell of the colour planes, which the binarisation compares. The second
// view's picture would do only until it is binarised, after which it holds
// nothing but 0 and 255.
void TForm1::ShowGreyLevels() {
  if (zoom_ == nullptr) return;
  const bool opened = !ws_.Image2.Empty();
  QString caption = "格子的灰階分布";
  if (opened && normalised_) {
    caption = "格子的灰階分布：標準化後的 46 x 90 格子，二值化比較的就是這些值";
  } else if (opened) {
    caption = "格子的灰階分布：尚未標準化，是開啟的圖左上角 46 x 90 的點，二值化比較的就是這些值";
  }
  zoom_->ShowGreyLevels(caption, CellGreyLevels(ws_), binarisedAt_,
                        opened ? std::optional<int>(CellOtsuThreshold(ws_)) : std::nullopt);
}

// Beside the window, not over its controls, as far as the screen leaves room;
// never partly off the screen. Shown already, so that its frame is known.
void TForm1::PlaceZoomWindow() {
  const QSize frame = zoom_->frameGeometry().size() - zoom_->size();
  const QRect wanted(frameGeometry().topRight() + QPoint(8, 0), zoom_->frameGeometry().size());
  const QRect placed = PlaceOnScreen(wanted, screen()->availableGeometry());
  zoom_->resize(placed.size() - frame);
  zoom_->move(placed.topLeft());
}

void TForm1::ShowZoom(int view) {
  if (zoom_ == nullptr) {
    zoom_ = new ZoomWindow(this);
    zoom_->show();
    PlaceZoomWindow();
  }
  zoomedView_ = view;
  const Bitmap* pictures[] = {&ws_.Image1, &ws_.Image2, &ws_.Image3};
  shownZoom_.Changes(*pictures[view - 1], {});
  zoom_->ShowPicture(QString("Image%1").arg(view), ImageOfBitmap(*pictures[view - 1]));
  ShowGreyLevels();
  zoom_->show();
  zoom_->raise();
}

// The keys step the threshold whatever the style's idea of a scroll bar's
// direction: right and up raise it. The page keys step by more than the page
// step, which the design keeps at one for the mouse.
bool TForm1::StepThreshold(int key) {
  int value = ScrollBar1->value();
  switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Up: value += 1; break;
    case Qt::Key_Left:
    case Qt::Key_Down: value -= 1; break;
    case Qt::Key_PageUp: value += kThresholdPageStep; break;
    case Qt::Key_PageDown: value -= kThresholdPageStep; break;
    case Qt::Key_Home: value = ScrollBar1->minimum(); break;
    case Qt::Key_End: value = ScrollBar1->maximum(); break;
    default: return false;
  }
  ScrollBar1->setValue(value);
  return true;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  const QString path = DroppedFile(event->mimeData());
  if (path.isEmpty()) return;
  event->acceptProposedAction();
  OpenPicture(path);
}

// "存圖" > "Image1": the result picture in its own kind (entry 1) or as JPEG
// (entry 2); the other entries write nothing, and the user is told so and
// why, yet the title still becomes the file name last chosen in the open
// dialog.
void TForm1::Image11Click() {
  Dispatch([this] {
    const std::optional<FileChoice> choice = ui_.ExecuteSaveDialog();
    if (!choice) return;
    if (choice->entry == kAllPicturesEntry || choice->entry == kJpegEntry) {
      try {
        SaveResultPicture(ws_, choice->path, choice->entry == kJpegEntry ? SavedKind::Jpeg : SavedKind::Bitmap);
      } catch (const MissingPicture& warning) {
        ui_.ShowMessage(warning.what());
      }
    } else {
      ui_.ShowMessage(NothingSavedText(choice->path, choice->entry));
    }
    setWindowTitle(QString::fromStdString(openDialogFileName_));
  });
}

// "存圖" > "Image2": the result picture in its own kind, whatever the entry or
// the name's extension.
void TForm1::Image21Click() {
  Dispatch([this] {
    const std::optional<FileChoice> choice = ui_.ExecuteSaveDialog();
    if (choice) SaveResultPicture(ws_, choice->path, SavedKind::Bitmap);
  });
}

void TForm1::N4Click() { exit_(0); }

// The threshold is the scroll bar's position, whatever the box shows.
void TForm1::ScrollBar1Change() {
  Dispatch([this] {
    const int threshold = ScrollBar1->value();
    const Binarisation result = BinarisePicture(ws_, threshold);
    binarisedAt_ = threshold;
    WarnIf(result.check);
    SetText(Edit1, std::to_string(threshold));
    SetText(Edit5, std::to_string(result.canvasHeight));
    SetText(Edit6, std::to_string(result.canvasWidth));
    ShowLastOperation("二值化");
  });
}

// Window-modal but not blocking: the box closes itself and nothing waits on it.
void TForm1::ShowAbout() {
  auto* box = new QMessageBox(QMessageBox::Information, "關於 charcell",
                              QString("charcell %1\n\n字元圖形標準化、二值化與特徵擷取").arg(CHARCELL_VERSION),
                              QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

void TForm1::Edit1KeyPress(char key) {
  if (key == '\r') ScrollBar1Change();
}

void TForm1::N9Click() { RunPictureCommand(ExtractContour, "Laplacian II  "); }

void TForm1::N10Click() { RunPictureCommand(InvertPicture, "負影像   "); }

void TForm1::N8Click() { RunPictureCommand(ThinPicture, "細化   "); }

void TForm1::N7Click() { RunPictureCommand(ApplyHighPass, "高通濾波器   "); }

void TForm1::N11Click() { RunPictureCommand(MakeGreyLevelPicture, "灰階化   "); }

void TForm1::Button1Click() {
  Dispatch([this] {
    const ProjectionRun run = MeasureProjections(ws_);
    WarnIf(run.check);
    ShowSeries(*Chart1->chart(), ColumnChart(ws_));
    ShowSeries(*Chart2->chart(), RowChart(ws_));
    SetText(Memo1, ws_.ColumnCountText + " ");
    SetText(Memo2, ws_.RowCountText + " ");
    SetText(Edit2, std::to_string(run.measurements.centreColumn));
    SetText(Edit3, std::to_string(run.measurements.centreRow));
    SetText(Edit4, std::to_string(run.measurements.area));
  });
}

void TForm1::Button2Click() {
  Dispatch([this] {
    setWindowTitle(QString::fromStdString(NormalisationTimeText(NormalisePicture(ws_))));
    normalised_ = true;
  });
}

// The feature files go into the folder chosen once (the current directory
// until then), under their bare names; the chain-code file saves whatever the
// chain-code box holds, typing included. A failure names the folder and why.
void TForm1::Button3Click() {
  Dispatch([this] {
    const QString folder = settings_.FeatureFolder();
    const QString shownFolder = QDir::toNativeSeparators(QDir(folder.isEmpty() ? "." : folder).absolutePath());
    try {
      SaveFeatureFiles(ws_, folder.toStdString(), MemoText(Memo3));
    } catch (const std::exception& failure) {
      const int error = errno;
      throw Failure(QString("%1（資料夾 %2：%3）")
                        .arg(QString::fromStdString(failure.what()), shownFolder, FolderProblem(shownFolder, error))
                        .toStdString());
    }
    panels_[ReportPanel]->setText(
        QString("已將 %1 個特徵檔存入 %2").arg(FeatureFileNames(ChartPictures::Draw).size()).arg(shownFolder));
  });
}

// "特徵檔資料夾…": where "儲存特徵參數" writes from now on, kept between runs.
void TForm1::ChooseFeatureFolder() {
  Dispatch([this] {
    const QString current = settings_.FeatureFolder();
    const std::optional<std::string> folder =
        ui_.ChooseFolder((current.isEmpty() ? QDir::currentPath() : current).toStdString());
    if (!folder) return;
    settings_.SetFeatureFolder(QString::fromStdString(*folder));
    panels_[ReportPanel]->setText(QString("特徵檔將存入 %1").arg(QDir::toNativeSeparators(QString::fromStdString(*folder))));
  });
}

void TForm1::Button4Click() {
  Dispatch([this] {
    const std::vector<std::int32_t> codes = EncodeChainCode(ws_);
    SetText(Memo3, ChainCodeFileText(ws_));
    SetText(Edit7, std::to_string(codes.size()));
  });
}

void TForm1::Button5Click() { Dispatch([this] { SetText(Edit8, std::to_string(ProposeOtsuThreshold(ws_))); }); }

// "套用 Otsu": the scroll bar goes to the proposal for the cell's grey levels
// and so binarises with it, even when it already stands there. Those levels
// are what the binarisation compares, and it leaves them as they were: a
// second press proposes the same threshold and gives the same cell.
void TForm1::ApplyOtsu() {
  Dispatch([this] {
    if (ws_.Image2.Empty()) throw MissingPicture();
    const int proposal = CellOtsuThreshold(ws_);
    SetText(Edit8, std::to_string(proposal));
    if (ScrollBar1->value() == proposal) {
      ScrollBar1Change();
    } else {
      ScrollBar1->setValue(proposal);
    }
  });
}

}  // namespace charcell
