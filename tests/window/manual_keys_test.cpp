#include "app/TForm1.h"
#include "support/ScriptedUi.h"

#include <QAction>
#include <QKeySequence>
#include <QRegularExpression>
#include <QShortcut>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace charcell {
namespace {

std::string ReadSource(const std::string& name) {
  std::ifstream in(std::string(CHARCELL_SOURCE_DIR) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every "Ctrl+<key>" written between the two marks (the end of the text when
// the second is empty).
std::set<std::string> KeysWritten(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t start = text.find(from);
  EXPECT_NE(start, std::string::npos) << from;
  const std::size_t end = to.empty() ? text.size() : text.find(to, start + from.size());
  const QString part = QString::fromStdString(text.substr(start, end - start));
  std::set<std::string> keys;
  for (const auto& match : QRegularExpression("Ctrl\\+\\w").globalMatch(part))
    keys.insert(match.captured().toStdString());
  return keys;
}

// The keys the window answers to: its actions' shortcuts and its own
// shortcuts, as the documents write them.
std::set<std::string> WindowKeys(TForm1& form) {
  std::set<std::string> keys;
  const auto add = [&keys](const QList<QKeySequence>& sequences) {
    for (const QKeySequence& key : sequences) keys.insert(key.toString(QKeySequence::PortableText).toStdString());
  };
  for (const QAction* action : form.findChildren<QAction*>()) add(action->shortcuts());
  for (const QShortcut* shortcut : form.findChildren<QShortcut*>()) add(shortcut->keys());
  return keys;
}

TEST(ManualKeys, TheDocumentsNameEveryKeyTheWindowAnswersToAndNoOther) {
  auto workspace = Workspace::Create();
  ScriptedUi ui;
  TForm1 form(*workspace, ui);
  const std::set<std::string> window = WindowKeys(form);
  EXPECT_EQ(window, (std::set<std::string>{"Ctrl+O", "Ctrl+S", "Ctrl+Q", "Ctrl+1", "Ctrl+2", "Ctrl+3"}));
  // The manual page's KEYS section lists them all; the window's page names
  // each where it tells what the key does.
  const struct {
    const char* document;
    const char* from;
    const char* to;
  } places[] = {
      {"docs/man/charcell.1.in", ".SH KEYS", ".SH OPTIONS"},
      {"docs/window.md", "One window, `TForm1`.", ""},
  };
  for (const auto& place : places)
    EXPECT_EQ(KeysWritten(ReadSource(place.document), place.from, place.to), window) << place.document;
}

}  // namespace
}  // namespace charcell
