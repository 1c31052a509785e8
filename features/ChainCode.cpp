#include "features/CellPicture.h"
#include "features/ChainCodeWalk.h"
#include "features/CommaText.h"
#include "features/FeatureCommands.h"

#include <string>

namespace charcell {

// Needs no picture in the first view, so it gives no warning.
void ChainCode(Workspace& ws, Ui& /*ui*/) {
  ws.Form.Memo3.clear();
  ws.ChainCodeText.clear();

  ChainCodeWalk walk = WalkChainCode(CellOf(ws.WorkPlane));
  ws.ChainCodes = std::move(walk.codes);

  ws.ChainCodeText = CommaText(ws.ChainCodes);
  ws.Form.Memo3 = ws.ChainCodeText + " ";
  ws.Form.Edit7 = std::to_string(ws.ChainCodes.size());

  ws.Image3.Picture = DrawCellOnCopy(ws.Image2.Picture, walk.marks);
}

}  // namespace charcell
