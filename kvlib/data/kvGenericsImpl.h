#pragma once

#include "kvlib/data/kvGenerics.h"

// Time services over the engine's clock (replaceable in tests).
class kvGenericsImpl : public kvGenerics {
  public:
    int64_t GetUTCTime() override;
    void Sleep(float seconds) override;
    void GetLocalDateTime(int32_t* year, int32_t* month, int32_t* day, int32_t* hour, int32_t* minute,
                          int32_t* second, int32_t* dayOfYear,
                          std::optional<int64_t> time = std::nullopt) override;
};
