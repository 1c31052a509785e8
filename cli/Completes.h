#pragma once

namespace charcell {

// What the bash completion offers for an option's value or a replay word's
// argument: nothing, file names, folder names, or the words of a road.
enum class Completes { Nothing, Files, Folders, Road };

}  // namespace charcell
