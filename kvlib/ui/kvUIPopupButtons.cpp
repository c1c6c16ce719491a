/*
 * Gives the popups' shared answer sets their single storage; each starts as an empty vector.
 */
#include "kvlib/ui/kvUIPopupButtons.h"

std::vector<kvUIPopupButtonDef> kvUIPopupButtons::YesNo;
std::vector<kvUIPopupButtonDef> kvUIPopupButtons::Ok;
std::vector<kvUIPopupButtonDef> kvUIPopupButtons::OkNoUIMessage;
std::vector<kvUIPopupButtonDef> kvUIPopupButtons::BackNoUIMessage;
std::vector<kvUIPopupButtonDef> kvUIPopupButtons::None;
