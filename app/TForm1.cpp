#include "app/TForm1.h"

#include "features/FeatureCommands.h"
#include "imaging/ImagingCommands.h"
#include "pictures/PictureCommands.h"
#include "platform/ChartPicture.h"
#include "platform/Failure.h"

#include <QChartView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>

#include <cstdio>
#include <cstdlib>

namespace charcell {
namespace {

constexpr int kClientWidth = 868;
constexpr int kClientHeight = 598;
constexpr int kStatusBarHeight = 19;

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

QPlainTextEdit* PlaceMemo(QWidget* client, int left, int top, const std::string& text) {
  auto* memo = Place(new QPlainTextEdit(client), left, top, 185, 89);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo->setPlainText(QString::fromStdString(text).replace("\r\n", "\n"));
  return memo;
}

QChartView* PlaceChart(QWidget* client, int top, const char* title, bool multiLineLeftLabels) {
  auto* view = Place(new QChartView(BuildChart(title, multiLineLeftLabels), client), 416, top, ChartWidth,
                     ChartHeight);
  view->setFrameStyle(QFrame::Box | QFrame::Plain);
  view->setLineWidth(1);
  view->setFocusPolicy(Qt::TabFocus);
  return view;
}

void SetText(QLineEdit* edit, const std::string& text) {
  const QString value = QString::fromStdString(text);
  if (edit->text() != value) edit->setText(value);
}

// Memos hold their lines ended by CR LF in the workspace, as the saved file does.
void SetText(QPlainTextEdit* memo, const std::string& text) {
  const QString value = QString::fromStdString(text).replace("\r\n", "\n");
  if (memo->toPlainText() != value) memo->setPlainText(value);
}

std::string MemoText(const QPlainTextEdit* memo) {
  return memo->toPlainText().replace("\n", "\r\n").toStdString();
}

void ShowPicture(QLabel* view, const Bitmap& picture) {
  if (picture.Empty()) {
    view->clear();
  } else {
    view->setPixmap(QPixmap::fromImage(picture.image()));
  }
}

void EndProcess(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace

TForm1::TForm1(Workspace& ws, Ui& ui, ExitFunction exit)
    : ws_(ws), ui_(ui), exit_(exit ? std::move(exit) : ExitFunction(EndProcess)) {
  setWindowTitle(QString::fromStdString(ws_.Form.Caption));
  setFont(QFont("MS Sans Serif", 8));
  auto* client = new QWidget(this);
  setCentralWidget(client);
  CreateControls(client);
  CreateMenu();
  BindEvents();
  move(100, 49);
  resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
  FormCreate();
}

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
  Memo1 = PlaceMemo(client, 200, 352, ws_.Form.Memo1);
  Edit5 = Place(new QLineEdit(client), 16, 400, 121, 21);
  Edit6 = Place(new QLineEdit(client), 16, 432, 121, 21);
  Memo3 = PlaceMemo(client, 8, 464, ws_.Form.Memo3);
  Memo2 = PlaceMemo(client, 200, 464, ws_.Form.Memo2);
  Chart1 = PlaceChart(client, 184, kChart1Title, true);
  Chart2 = PlaceChart(client, 320, kChart2Title, false);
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

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setFixedHeight(kStatusBarHeight);
  StatusBar1->setSizeGripEnabled(false);
  for (int panel = 0; panel < 6; ++panel) {
    auto* label = new QLabel(StatusBar1);
    label->setFixedWidth(50);
    StatusBar1->addWidget(label);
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
  N4 = N1->addAction("離開");
  N4->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  N5 = menuBar()->addMenu("圖片處理");
  N6 = N5->addAction("低通濾波");  // has no handler
  N7 = N5->addAction("高通濾波");
  N11 = N5->addAction("灰階化");
  N8 = N5->addAction("細化法");
  N9 = N5->addAction("擷取輪廓");
  N10 = N5->addAction("反白");

  N12 = menuBar()->addMenu("說明");
  N13 = N12->addAction("關於");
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
  connect(N13, &QAction::triggered, this, &TForm1::N13Click);
  connect(ScrollBar1, &QScrollBar::valueChanged, this, &TForm1::ScrollBar1Change);
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
  connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
  Edit1->installEventFilter(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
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
  for (auto* edit : {&ws_.Form.Edit1, &ws_.Form.Edit2, &ws_.Form.Edit3, &ws_.Form.Edit4, &ws_.Form.Edit5,
                     &ws_.Form.Edit6, &ws_.Form.Edit7, &ws_.Form.Edit8})
    edit->clear();
  ws_.Form.Label4.clear();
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
  for (auto* label : {Label1, Label2, Label3, Label5, Label6}) label->adjustSize();
  ShowWorkspace();
}

void TForm1::Dispatch(const std::function<void()>& command) {
  TakeTypedTexts();
  try {
    command();
  } catch (const std::exception& failure) {
    // What the command changed before it failed stays changed: show it too.
    ShowWorkspace();
    ui_.ShowError(ErrorBoxText(failure.what()));
    return;
  }
  ShowWorkspace();
}

void TForm1::TakeTypedTexts() {
  auto& form = ws_.Form;
  form.Edit1 = Edit1->text().toStdString();
  form.Edit2 = Edit2->text().toStdString();
  form.Edit3 = Edit3->text().toStdString();
  form.Edit4 = Edit4->text().toStdString();
  form.Edit5 = Edit5->text().toStdString();
  form.Edit6 = Edit6->text().toStdString();
  form.Edit7 = Edit7->text().toStdString();
  form.Edit8 = Edit8->text().toStdString();
  form.Memo1 = MemoText(Memo1);
  form.Memo2 = MemoText(Memo2);
  form.Memo3 = MemoText(Memo3);
  form.ScrollBar1Position = ScrollBar1->value();
}

void TForm1::ShowWorkspace() {
  const auto& form = ws_.Form;
  setWindowTitle(QString::fromStdString(form.Caption));
  SetText(Edit1, form.Edit1);
  SetText(Edit2, form.Edit2);
  SetText(Edit3, form.Edit3);
  SetText(Edit4, form.Edit4);
  SetText(Edit5, form.Edit5);
  SetText(Edit6, form.Edit6);
  SetText(Edit7, form.Edit7);
  SetText(Edit8, form.Edit8);
  SetText(Memo1, form.Memo1);
  SetText(Memo2, form.Memo2);
  SetText(Memo3, form.Memo3);
  Label4->setText(QString::fromStdString(form.Label4));
  Label4->adjustSize();
  {
    const QSignalBlocker quiet(ScrollBar1);
    ScrollBar1->setValue(form.ScrollBar1Position);
  }

  const auto& first = ws_.Image1;
  ShowPicture(Image1, first.Picture);
  if (first.AutoSize && !first.Picture.Empty()) {
    Image1->resize(first.Picture.Width(), first.Picture.Height());
  } else {
    Image1->resize(first.Width, first.Height);
  }
  ShowPicture(Image2, ws_.Image2.Picture);
  Image2->setScaledContents(ws_.Image2.Stretch);
  ShowPicture(Image3, ws_.Image3.Picture);

  ShowSeries(*Chart1->chart(), ws_.Series1);
  ShowSeries(*Chart2->chart(), ws_.Series2);
}

void TForm1::N2Click() { Dispatch([this] { OpenPicture(ws_, ui_); }); }
void TForm1::Image11Click() { Dispatch([this] { SaveImage1Item(ws_, ui_); }); }
void TForm1::Image21Click() { Dispatch([this] { SaveImage2Item(ws_, ui_); }); }
void TForm1::N4Click() { exit_(0); }
void TForm1::ScrollBar1Change() { Dispatch([this] { BinarisePicture(ws_, ui_); }); }
void TForm1::N9Click() { Dispatch([this] { ContourPicture(ws_, ui_); }); }
void TForm1::N10Click() { Dispatch([this] { NegativePicture(ws_, ui_); }); }
void TForm1::N8Click() { Dispatch([this] { ThinPicture(ws_, ui_); }); }
void TForm1::Button1Click() { Dispatch([this] { ProjectionFeatures(ws_, ui_); }); }
void TForm1::Button2Click() { Dispatch([this] { NormalisePicture(ws_, ui_); }); }
void TForm1::N7Click() { Dispatch([this] { HighPassPicture(ws_, ui_); }); }
void TForm1::N11Click() { Dispatch([this] { GreyLevelPicture(ws_, ui_); }); }
// The feature files go into the current directory, under their bare names.
void TForm1::Button3Click() { Dispatch([this] { SaveFeatureFiles(ws_, {}); }); }
void TForm1::Button4Click() { Dispatch([this] { ChainCode(ws_, ui_); }); }
void TForm1::Button5Click() { Dispatch([this] { ProposeOtsuThreshold(ws_, ui_); }); }

// Window-modal but not blocking: the box closes itself and nothing waits on it.
void TForm1::N13Click() {
  auto* box = new QMessageBox(QMessageBox::Information, "關於 charcell",
                              QString("charcell %1\n\n字元圖形標準化、二值化與特徵擷取").arg(CHARCELL_VERSION),
                              QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

void TForm1::Edit1KeyPress(char key) {
  if (key == '\r') ScrollBar1Change();
}

}  // namespace charcell
