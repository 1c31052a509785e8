/*
 * Runs the walk on the cell of WorkPlane and keeps its codes, text and marks in the workspace.
 */
#include "features/CellPicture.h"
#include "features/ChainCodeWalk.h"
#include "features/CommaText.h"
#include "features/FeatureCommands.h"

namespace charcell {

std::vector<std::int32_t> EncodeChainCode(Workspace& ws, ThirdView view, FeatureTexts texts) {
  // Cleared even when texts are skipped, so no earlier walk's text remains.
  ws.ChainCodeText.clear();

  ChainCodeWalk walk = WalkChainCode(CellOf(ws.WorkPlane));
  ws.ChainCodes = std::move(walk.codes);
  if (texts == FeatureTexts::Fill) ws.ChainCodeText = CommaText(ws.ChainCodes);

  if (view == ThirdView::Draw) ws.Image3 = DrawCellOnCopy(ws.Image2, walk.marks);
  return ws.ChainCodes;
}

}  // namespace charcell
