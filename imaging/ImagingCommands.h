#pragma once

#include "platform/Ui.h"
#include "workspace/Workspace.h"

namespace charcell {

void NormalisePicture(Workspace& ws, Ui& ui);     // "圖形標準化"
void BinarisePicture(Workspace& ws, Ui& ui);      // the threshold scroll bar, Enter in its box
void GreyLevelPicture(Workspace& ws, Ui& ui);     // "灰階化"
void NegativePicture(Workspace& ws, Ui& ui);      // "反白"
void ProposeOtsuThreshold(Workspace& ws, Ui& ui); // "Otsu"
void ContourPicture(Workspace& ws, Ui& ui);       // "擷取輪廓"
void HighPassPicture(Workspace& ws, Ui& ui);      // "高通濾波"
void ThinPicture(Workspace& ws, Ui& ui);          // "細化法"

}  // namespace charcell
