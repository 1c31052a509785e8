#include "app/WindowMessages.h"

#include "platform/Failure.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>
#include <vector>

namespace charcell {
namespace {

// An English message of the engine's and its Traditional Chinese. In the
// English, "{}" stands for a word kept as it is (a path, a number) and
// "{part}" for a piece that is itself looked up among kParts; the Chinese
// takes them as %1, %2, ... in the order they stand in the English. The
// Chinese carries its own full stop.
struct Translation {
  const char* english;
  const char* chinese;
};

constexpr Translation kMessages[] = {
    {"Bitmap image is not valid. ({part})", "Bitmap image is not valid. (%1)"},
    {"The file {} is not a picture: no reader takes its content", "檔案 %1 不是圖：沒有一種讀取器認得它的內容。"},
    {"The file {} is too large to be opened as a picture.", "檔案 %1 太大，不能當作圖開啟。"},
    {"The picture in {} cannot be read. ({})", "無法讀取 %1 裡的圖（%2）。"},
    {"The picture in {} cannot be read.", "無法讀取 %1 裡的圖。"},
    {"The picture is too large to open: {} x {} pixels, more than the {} x {} a picture may have. Scale it down "
     "first.",
     "圖太大，不能開啟：%1 x %2 點，超過一張圖最多的 %3 x %4 點。請先把圖縮小。"},
    {"The JPEG picture has too many scans to open (more than {}).", "JPEG 圖的掃描太多，不能開啟（超過 %1 次）。"},
    {"There is not enough memory for a picture of {} x {} pixels.", "記憶體不夠放一張 %1 x %2 點的圖。"},
    {"The picture is too large to be saved as a bitmap file.", "圖太大，不能存成點陣圖檔。"},
    {"Metafile pictures (.emf, .wmf) cannot be shown by this program.", "本程式不能顯示中繼檔 (.emf、.wmf) 的圖。"},
};

// What a bitmap file was found to hold wrong, after the platform's sentence.
constexpr Translation kParts[] = {
    {"the file is empty", "檔案是空的"},
    {"the file does not begin with BM", "檔案開頭不是 BM"},
    {"the file ends inside its file header", "檔案在檔頭裡就結束了"},
    {"a header of {} bytes is of no known kind", "%1 位元組的標頭不是已知的種類"},
    {"the file ends inside its {}-byte header", "檔案在 %1 位元組的標頭裡就結束了"},
    {"header declares {} planes", "標頭說有 %1 個平面"},
    {"header declares {} x {} pixels", "標頭說有 %1 x %2 點"},
    {"the 12-byte header with {part}", "12 位元組的標頭配上%1"},
    {"bit-field masks with {part}", "位元欄位遮罩配上%1"},
    {"the file ends inside its colour masks", "檔案在顏色遮罩裡就結束了"},
    {"colour mask {} has a gap in its bits", "顏色遮罩 %1 的位元中間有空隙"},
    {"RLE{} compression with {part}", "RLE%1 壓縮配上%2"},
    {"compression kind {} is not read", "不讀第 %1 種壓縮"},
    {"an RLE picture stored top-down", "由上而下存放的 RLE 圖"},
    {"the file ends inside its palette of {} colours", "檔案在 %1 色的調色盤裡就結束了"},
    {"pixels said to start at byte {}, inside the header", "點資料說從第 %1 位元組開始，卻在標頭之內"},
    {"pixels said to start at byte {} of a file of {} bytes", "點資料說從第 %1 位元組開始，檔案卻只有 %2 位元組"},
    {"the file ends after {} of {} bytes of pixels", "點資料該有 %2 位元組，檔案只有 %1 位元組就結束了"},
    {"RLE data ends {part} without an end-of-bitmap code", "RLE 資料%1就結束了，沒有圖尾碼"},
    {"RLE data ends inside a code {part}", "RLE 資料在一個碼的中間就結束了（%1）"},
    {"RLE {part} passes the last line", "RLE 的%1超出最後一行"},
    {"RLE {part} passes the end of line {}", "RLE 的%1超出第 %2 行的行尾"},
    {"in line {}", "在第 %1 行"},
    {"after the last line", "在最後一行之後"},
    {"run", "連續段"},
    {"delta", "位移"},
    {"end of line", "行尾碼"},
    // Last: a text that begins with a word kept as it is matches the end of
    // the longer ones above.
    {"{} bits per pixel", "每點 %1 位元"},
};

std::optional<QString> Translate(const QString& text, std::span<const Translation> table);

// The text in Chinese if the English matches it whole.
std::optional<QString> TranslateBy(const Translation& entry, const QString& text) {
  const QString english = QString::fromUtf8(entry.english);
  static const QRegularExpression placeholder(R"(\{(part)?\})");
  QString pattern = "^";
  std::vector<bool> parts;
  qsizetype at = 0;
  for (auto found = placeholder.globalMatch(english); found.hasNext();) {
    const QRegularExpressionMatch match = found.next();
    pattern += QRegularExpression::escape(english.mid(at, match.capturedStart() - at)) + "(.+)";
    parts.push_back(match.capturedLength(1) > 0);
    at = match.capturedEnd();
  }
  pattern += QRegularExpression::escape(english.mid(at)) + "$";
  const QRegularExpressionMatch match = QRegularExpression(pattern).match(text);
  if (!match.hasMatch()) return std::nullopt;
  QStringList words;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const QString word = match.captured(static_cast<int>(i) + 1);
    words << (parts[i] ? Translate(word, kParts).value_or(word) : word);
  }
  // In one pass: a path may hold "%2" itself.
  const QString chinese = QString::fromUtf8(entry.chinese);
  QString said;
  for (qsizetype i = 0; i < chinese.size(); ++i) {
    const int number = i + 1 < chinese.size() && chinese[i] == '%' ? chinese[i + 1].digitValue() : -1;
    if (number >= 1 && number <= words.size()) {
      said += words[number - 1];
      ++i;
    } else {
      said += chinese[i];
    }
  }
  return said;
}

std::optional<QString> Translate(const QString& text, std::span<const Translation> table) {
  for (const Translation& entry : table)
    if (std::optional<QString> chinese = TranslateBy(entry, text)) return chinese;
  return std::nullopt;
}

}  // namespace

std::string WindowErrorText(const std::string& message) {
  const std::optional<QString> chinese = Translate(QString::fromStdString(message), kMessages);
  return chinese ? chinese->toStdString() : ErrorBoxText(message);
}

}  // namespace charcell
