#pragma once

#include <filesystem>
#include <string>

namespace charcell {

// The label a folder's name gives the pictures in it, as data sets of a
// folder a class name them: "U+6C38" (U+ and four to six hexadecimal digits
// naming a character) is that character, 永; any other name is the label as
// it stands.
std::string LabelOfFolderName(const std::string& name);

// The label of the folder that holds the picture at `path`.
std::string LabelFromFolder(const std::filesystem::path& path);

}  // namespace charcell
