#pragma once

namespace charcell {

// What the bash completion offers for an option's value or a replay word's
// argument: nothing, file names, folder names, the words of a road, or the
// words the value may be (its option's choices).
enum class Completes { Nothing, Files, Folders, Road, Choices };

}  // namespace charcell
