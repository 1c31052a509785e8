#pragma once

#include "platform/Ui.h"
#include "workspace/Workspace.h"

#include <filesystem>
#include <string>
#include <vector>

namespace charcell {

void ProjectionFeatures(Workspace& ws, Ui& ui);  // "產生特徵"
void ChainCode(Workspace& ws, Ui& ui);           // "編碼"

// "儲存特徵參數": the eight files, in their order, into the folder (the
// current directory when empty). Chart pictures are drawn only when asked,
// and drawing them needs a QApplication on this thread.
enum class ChartPictures { Draw, Skip };
void SaveFeatureFiles(const Workspace& ws, const std::filesystem::path& folder,
                      ChartPictures charts = ChartPictures::Draw);

// The names of the files SaveFeatureFiles writes, in the order it writes them.
std::vector<std::string> FeatureFileNames(ChartPictures charts);

}  // namespace charcell
