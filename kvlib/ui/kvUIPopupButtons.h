#pragma once

#include "kvlib/core/kvUIType.h"

#include <cstdint>
#include <string>
#include <vector>

// Background of node-based popup buttons.
enum kvUIPopupBtnType : int32_t {
    BTN_GREEN = 0,
    BTN_RED = 1,
};

// One answer button of a popup: its (already localised) label, the message it sends (empty: it
// only closes the popup), the kind of element it is, its background and its scale.
struct kvUIPopupButtonDef {
    std::string text;
    std::string message;
    kvUIType uiType = kvUITypes::POPUP;
    int32_t btnType = BTN_RED;
    float scale = 1;
};

// The framework's standard answer sets. Empty until SetupButtonsDef fills them, once the
// localisation has loaded.
class kvUIPopupButtons {
  public:
    static std::vector<kvUIPopupButtonDef> YesNo;
    static std::vector<kvUIPopupButtonDef> Ok;
    static std::vector<kvUIPopupButtonDef> OkNoUIMessage;
    static std::vector<kvUIPopupButtonDef> BackNoUIMessage;
    static std::vector<kvUIPopupButtonDef> None;
};
