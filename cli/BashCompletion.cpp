#include "cli/BashCompletion.h"

#include "cli/Batch.h"
#include "cli/BatchOptions.h"
#include "cli/Replay.h"
#include "cli/ReplayWords.h"
#include "road/RoadWords.h"

#include <utility>
#include <vector>

namespace charcell {
namespace {

// The arms of a `case` on a word: the names that complete alike share an arm.
class CaseArms {
 public:
  // `lines`: the arm's commands, one a line, without their indentation.
  void Add(const std::string& name, const std::vector<std::string>& lines) {
    for (auto& [names, known] : arms_)
      if (known == lines) {
        names += "|" + name;
        return;
      }
    arms_.emplace_back(name, lines);
  }

  // The case statement indented by `indent`, or nothing when no name has an arm.
  std::string Text(const std::string& subject, const std::string& indent) const {
    if (arms_.empty()) return {};
    std::string text = indent + "case " + subject + " in\n";
    for (const auto& [names, lines] : arms_) {
      text += indent + "    " + names + ")\n";
      for (std::size_t i = 0; i < lines.size(); ++i)
        text += indent + "        " + lines[i] + (i + 1 == lines.size() ? " ;;\n" : "\n");
    }
    return text + indent + "esac\n";
  }

 private:
  std::vector<std::pair<std::string, std::vector<std::string>>> arms_;
};

// What completes a value of that kind, then the end of the completion.
std::vector<std::string> Completion(Completes completes, const char* argumentWord) {
  std::vector<std::string> lines;
  if (argumentWord) {
    lines.push_back("mapfile -t COMPREPLY < <(compgen -W \"" + std::string(argumentWord) + "\" -- \"$cur\")");
  } else {
    switch (completes) {
      case Completes::Files: lines.emplace_back("_charcell_cli_files -f"); break;
      case Completes::Folders: lines.emplace_back("_charcell_cli_files -d"); break;
      case Completes::Road: lines.emplace_back("_charcell_cli_road"); break;
      case Completes::Choices:  // the option's words come as argumentWord
      case Completes::Nothing: break;
    }
  }
  lines.emplace_back("return");
  return lines;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const auto& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

std::string RoadWords() {
  std::vector<std::string> words;
  for (const auto& word : PictureWords()) words.emplace_back(word.word);
  return Joined(words);
}

std::string ReplayWords() {
  std::vector<std::string> words;
  for (const auto& word : ReplayWordList()) words.emplace_back(word.word);
  return Joined(words);
}

std::string BatchOptionNames() {
  std::vector<std::string> names;
  for (const auto& option : BatchOptionList()) {
    if (option.alias) names.emplace_back(option.alias);
    names.emplace_back(option.name);
  }
  return Joined(names);
}

std::string BatchValueCase() {
  CaseArms arms;
  for (const auto& option : BatchOptionList()) {
    if (!option.value) continue;
    const std::string choices = option.choices ? Joined(option.choices()) : std::string();
    const std::vector<std::string> lines = Completion(option.completes, option.choices ? choices.c_str() : nullptr);
    if (option.alias) arms.Add(option.alias, lines);
    arms.Add(option.name, lines);
  }
  return arms.Text("$prev", "        ");
}

std::string ReplayArgumentCase() {
  CaseArms arms;
  for (const auto& word : ReplayWordList())
    if (word.argument) arms.Add(word.word, Completion(word.completes, word.argumentWord));
  return arms.Text("$prev", "    ");
}

// Within a road, what follows a word that takes an argument.
std::string RoadArgumentCase() {
  CaseArms arms;
  for (const auto& word : PictureWords())
    if (word.argument)
      arms.Add(word.word, {"words=\"" + std::string(word.argumentWord ? word.argumentWord : "") + "\""});
  return arms.Text("$previous", "    ");
}

}  // namespace

std::string BashCompletion() {
  return R"bash(# bash completion for charcell-cli: the replay's words and the batch's
# options, with file names where a word or an option takes a FILE or a DIR.
# Written by the build from the command line's own tables of words and options.

_charcell_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    local replay_words=")bash" + ReplayWords() + R"bash("
    local batch_options=")bash" + BatchOptionNames() + R"bash("
    COMPREPLY=()

    if [[ ${COMP_WORDS[1]} == )bash" + kBatchWord + R"bash( ]] && ((COMP_CWORD > 1)); then
)bash" + BatchValueCase() + R"bash(        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "$batch_options" -- "$cur")
        else
            _charcell_cli_files -f
        fi
        return
    fi

)bash" + ReplayArgumentCase() + R"bash(    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W ")bash" + Joined(ReplayOptionNames()) + R"bash(" -- "$cur")
    elif ((COMP_CWORD == 1)); then
        mapfile -t COMPREPLY < <(compgen -W ")bash" + kBatchWord + R"bash( $replay_words" -- "$cur")
    else
        mapfile -t COMPREPLY < <(compgen -W "$replay_words" -- "$cur")
    fi
}

# Files (-f) or folders (-d) below the word being completed, with the
# bash-completion package's own helper when it is loaded.
_charcell_cli_files() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    if declare -F _filedir >/dev/null; then
        if [[ $1 == -d ]]; then _filedir -d; else _filedir; fi
        return
    fi
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen "$1" -- "$cur")
}

# The road is one argument of several words: complete its last word.
_charcell_cli_road() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    local quote=
    [[ $cur == [\"\']* ]] && quote=${cur:0:1} && cur=${cur:1}
    local done_words=${cur% *}
    local last=${cur##* }
    [[ $cur == *" "* ]] && done_words="$done_words " || done_words=
    local previous=${done_words% }
    previous=${previous##* }
    local words=")bash" + RoadWords() + R"bash("
)bash" + RoadArgumentCase() + R"bash(    local word
    for word in $(compgen -W "$words" -- "$last"); do
        COMPREPLY+=("$quote$done_words$word")
    done
    compopt -o nospace 2>/dev/null
}

complete -F _charcell_cli charcell-cli
)bash";
}

}  // namespace charcell
